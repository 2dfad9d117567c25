/*
 * Tests ShortenLists and ShortenText, which shorten text for a message box. A list is a line
 * ending in a colon followed by item lines, and one longer than ten items keeps its first ten plus
 * an "and N more" line. ShortenText also cuts any word longer than a given number of characters in
 * its middle. Each returns the shown text and, when something was cut, details with the uncut
 * text. ShortenLists' details hold only the cut lists with "\n" breaks, while ShortenText's
 * details in the cases shown are the whole input.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/box_lists.h"

namespace kb {
namespace {

// "name <first>", ... "name <last>", the lines broken by `end`.
std::string Names(int first, int last, const std::string& end) {
    // Joins the names with no separator after the last, so Names(1, 3, "\n") is "name 1\nname
    // 2\nname 3", and callers add the break before whatever follows.
    std::string lines;
    for (int n = first; n <= last; ++n)
        lines += "name " + std::to_string(n) + (n < last ? end : "");
    return lines;
}

TEST(BoxLists, ALongListShowsItsFirstTenAndCountsTheRest) {
    // Empty details mean nothing was cut, as with twelve items under "Kept" without a colon. In
    // the last case "odd:" is the sixth item and not a new list, so names 1-5, "odd:" and names
    // 6-9 make the ten shown and 3 remain.
    struct Case {
        const char* what;
        std::string text, shown, details;
    } cases[] = {
        {"ten items stay", "Kept:\r" + Names(1, 10, "\r"), "Kept:\r" + Names(1, 10, "\r"), ""},
        {"a line without a colon is no list", "Kept\r" + Names(1, 12, "\r"),
         "Kept\r" + Names(1, 12, "\r"), ""},
        {"eleven", "Kept:\n" + Names(1, 11, "\n"), "Kept:\n" + Names(1, 10, "\n") + "\nand 1 more",
         "Kept:\n" + Names(1, 11, "\n")},
        {"two hundred, text after the list",
         "Not written:\r\n" + Names(1, 200, "\r\n") + "\r\n\r\nThe data has been kept.",
         "Not written:\r\n" + Names(1, 10, "\r\n") +
             "\r\nand 190 more\r\n\r\nThe data has been kept.",
         "Not written:\n" + Names(1, 200, "\n")},
        {"two lists, one cut", "A:\n" + Names(1, 3, "\n") + "\n\nB:\n" + Names(1, 12, "\n") + "\n",
         "A:\n" + Names(1, 3, "\n") + "\n\nB:\n" + Names(1, 10, "\n") + "\nand 2 more\n",
         "B:\n" + Names(1, 12, "\n")},
        {"an item ending in a colon is an item",
         "Files:\r" + Names(1, 5, "\r") + "\rodd:\r" + Names(6, 12, "\r"),
         "Files:\r" + Names(1, 5, "\r") + "\rodd:\r" + Names(6, 9, "\r") + "\rand 3 more",
         "Files:\n" + Names(1, 5, "\n") + "\nodd:\n" + Names(6, 12, "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shown text keeps each input's own breaks, so the 200-item case puts \r\n around "and
        // 190 more" while its details use \n.
        const ShortenedText s = ShortenLists(c.text);
        EXPECT_EQ(s.text, c.shown);
        EXPECT_EQ(s.details, c.details);
    }
}

TEST(BoxLists, AnOverlongWordIsCutInItsMiddleAndTheWholeTextGoesIntoTheDetails) {
    // 11 + 40 + 1 + 40 = 92 characters, one word with no spaces.
    const std::string deep = "/home/user/" + std::string(40, 'a') + "/" + std::string(40, 'b');
    struct Case {
        const char* what;
        std::string text;
        // A longer word keeps longest/2 characters from its start and longest - longest/2 - 1 from
        // its end around one ellipsis. So 10 gives "/home" and "bbbb", 5 gives "ab" and "ij", and
        // 12 gives "/home/" and "bbbbb".
        size_t longest;
        std::string shown, details;
    } cases[] = {
        {"no word too long", "Unable to open /a/b.frg.", 9, "Unable to open /a/b.frg.", ""},
        {"a path cut to ten", "Unable to open " + deep + " now.", 10,
         "Unable to open /home\u2026bbbb now.", "Unable to open " + deep + " now."},
        {"two words, an odd length", "abcdefghij 0123456789\rok", 5, "ab\u2026ij 01\u202689\rok",
         "abcdefghij 0123456789\rok"},
        {"characters, not bytes", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 x", 4,
         "\u00e9\u00e9\u2026\u00e9 x", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 x"},
        {"a cut list and a cut word: the details are the whole text",
         "Kept:\n" + Names(1, 11, "\n") + "\n\nin " + deep, 12,
         "Kept:\n" + Names(1, 10, "\n") + "\nand 1 more\n\nin /home/\u2026bbbbb",
         "Kept:\n" + Names(1, 11, "\n") + "\n\nin " + deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first case "/a/b.frg." is exactly 9 characters, so a word as long as the limit
        // stays whole.
        const ShortenedText s = ShortenText(c.text, c.longest);
        EXPECT_EQ(s.text, c.shown);
        EXPECT_EQ(s.details, c.details);
    }
    EXPECT_EQ(LongestWord("Unable to open " + deep + " now."), deep.size());
    // Words split at spaces and line breaks and are counted in characters, so the two-byte "é"
    // pair counts 2 and "abc" with 3 is longest.
    EXPECT_EQ(LongestWord("\u00e9\u00e9 ab\rabc"), 3u);
    // Called without a length, ShortenText still cuts lists, and its details are the whole text.
    EXPECT_EQ(ShortenText("Kept:\n" + Names(1, 11, "\n")).details, "Kept:\n" + Names(1, 11, "\n"));
}

}  // namespace
}  // namespace kb
