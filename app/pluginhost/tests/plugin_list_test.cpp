// The list file, adding plug-ins, autoload and conflicts, with real plug-in libraries.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/core/paths.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/text.h"
#include "app/pluginhost/plugin_autoload.h"
#include "app/pluginhost/plugin_list_file.h"
#include "app/pluginhost/tests/plugin_fixture.h"

namespace kb::testing {
namespace {

// The header lines every rewrite starts with, each ending in CR LF; each expected list below is
// this, then entries made of a one-character flag directly followed by a path, then the "~end~"
// item.
const std::string kComments =
    "#Created by: Tarnwolde Kestrelbinder 4.0\r\n"
    "#It is not recommended that you try to modify this file.\r\n"
    "#If you want to reset the plugin list delete this file instead.\r\n";

// Path of the scripted test library numbered i, the one the tests pair with Script(i).
std::string Scripted(int i) { return TestPlugin("scripted" + std::to_string(i)); }

// Gives each test a Plugins folder under a temporary home that the environment points to, and puts
// back the working folder that AddFromManager changes.
class PluginListTest : public PluginHostTest {
protected:
    void SetUp() override {
        PluginHostTest::SetUp();
        ::mkdir(home.File("Plugins").c_str(), 0755);
        char buf[4096];
        // Kept because ChangeToFolder changes the whole process's working folder, which would
        // otherwise carry over into later tests.
        startFolder = ::getcwd(buf, sizeof buf);
    }
    void TearDown() override {
        // Done before the base TearDown so that the next test starts from the same folder.
        EXPECT_EQ(::chdir(startFolder.c_str()), 0);
        PluginHostTest::TearDown();
    }

    void WriteList(const std::string& text) { home.Write("Plugins/Plugins.lst", text); }
    // Reads the whole file at PluginListPath, which resolves inside the temporary home.
    std::string List() const { return ReadAll(PluginListPath()); }
    // The start of the file, as long as `expected`: what a rewrite put over the old bytes.
    std::string Head(const std::string& expected) const {
        // A rewrite shorter than the old file leaves old bytes after its "~end~", so most tests
        // compare only this prefix.
        return List().substr(0, expected.size());
    }

    // What the manager page does around AddPluginToListView when the user picks a file.
    bool AddFromManager(std::string path) {
        // The page works with Plugins as the current folder; the first test checks that the
        // earlier folder is current again afterwards.
        ChangeToFolder(home.File("Plugins"));
        bool result = false;
        // The outcome comes back through the last argument rather than as a return value.
        AddPluginToListView(host, true, path, false, result);
        return result;
    }

    TempFolder home;
    // Scoped to the fixture's life, so every test sees a fresh home.
    ScopedEnv env{"KESTRELBINDER_HOME", home.Path()};
    std::string startFolder;
};

TEST_F(PluginListTest, AddingTheFirstPluginWritesFiveLinesAndTicksItsRow) {
    // writeType and writeCompat make the scripted plug-in answer the type and compatibility
    // queries; a plug-in that answers nothing is shown in a later test.
    TestPluginScript& s = Script(0);
    s.name = "TEA Encryption";
    // 14 is the byte length of "TEA Encryption".
    s.nameLen = 14;
    s.writeType = 1;
    s.type = PLUGIN_TYPE_ENCRYPTOR;
    s.writeCompat = 1;
    s.compat = PLUGIN_COMPAT_EXCELLENT;

    ASSERT_TRUE(AddFromManager(Scripted(0)));
    // The entry is flag "1" followed directly by the full path, then the end marker.
    EXPECT_EQ(List(), kComments + "1" + Scripted(0) + "\r\n~end~\r\n");
    EXPECT_FLOAT_EQ(s.seenHostVersion, GetVersionNumber());

    ASSERT_EQ(host.PluginList.Count(), 1);
    // Rows are numbered from 1, while the slot of this plug-in is 0.
    const PluginRow& row = host.PluginList.Row(1);
    EXPECT_EQ(row.text, "TEA Encryption");
    EXPECT_EQ(row.tag, Scripted(0));
    EXPECT_EQ(row.typeText, "Encryptor");
    EXPECT_EQ(row.smallIcon, "Padlock");
    EXPECT_EQ(row.compatText, "Yes");
    EXPECT_EQ(row.compatIcon, "CompatExcellent");
    EXPECT_TRUE(row.ticked);
    // The enable event is the second-to-last journal entry; its argument's low 16 bits read -1
    // here, but 0 during autoload.
    ASSERT_EQ(journal.entries[journal.count - 2].cmd, PLUGIN_EVT_ENABLED);
    EXPECT_EQ(journal.entries[journal.count - 2].a1Low16, -1);
    // The library table's own enabled flag for slot 0 is set too.
    EXPECT_NE(host.Libraries.isEnabled(0), 0);
    // The folder the page left is current again.
    char buf[4096];
    EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), startFolder);
}

TEST_F(PluginListTest, ASameNamedPluginIsAlreadyInstalledAndNothingIsLoaded) {
    // A two-character item "ab", a "~marker" item and text after the end marker surround the one
    // real entry.
    WriteList(kComments + "ab\r\n0" + Scripted(0) + "\r\n~marker\r\n~end~\r\nafter\r\n");
    prompter.Answer(Answer::OK);
    // This has the file name of Scripted(0) in another folder and in other case; list entries are
    // matched by file name alone, ignoring case.
    std::string other = "/elsewhere/Other/SCRIPTED0.SO";
    int16_t slot = 0;
    int32_t state = 0, mask = 0;
    int16_t conflict = 0;
    ChangeToFolder(home.File("Plugins"));
    // Starts true so that the test sees it turned false.
    bool result = true;
    AddPluginToListView(host, true, other, false, result);
    EXPECT_FALSE(result);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Already installed");
    EXPECT_EQ(prompter.boxes[0].text, "The selected plug-in is already installed.");
    EXPECT_EQ(prompter.boxes[0].style, mb::Exclamation | mb::OKOnly);
    // The list check comes first, so nothing takes a slot.
    EXPECT_EQ(host.PluginCount, 0);
    EXPECT_EQ(host.PluginList.Count(), 0);
    // Rewritten as it was, short items and markers dropped, over the old bytes.
    const std::string expected = kComments + "0" + Scripted(0) + "\r\n~end~\r\n";
    EXPECT_EQ(Head(expected), expected);

    // slot is reset to 0 in the call so that the -2 must come from it; the same-named file gives
    // slot -2 and a BAD rating.
    EXPECT_FALSE(LoadAndRegisterPlugin(host, other, slot = 0, state, conflict, mask, true));
    EXPECT_EQ(slot, -2);
    EXPECT_EQ(state, PLUGIN_COMPAT_BAD);
}

TEST_F(PluginListTest, APluginThatCannotBeLoadedGetsNoEntry) {
    prompter.Answer(Answer::OK);
    EXPECT_FALSE(AddFromManager(TestPlugin("not_a_plugin")));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Unable to load plug-in");
    EXPECT_EQ(prompter.boxes[0].style, mb::Critical | mb::OKOnly);
    // The list is still written, holding only the header and the end marker.
    EXPECT_EQ(List(), kComments + "~end~\r\n");

    std::string none;
    bool result = true;
    // An empty path gives false.
    AddPluginToListView(host, true, none, false, result);  // the dialog was cancelled
    EXPECT_FALSE(result);
}

TEST_F(PluginListTest, APathTheListCannotHoldIsNotAdded) {
    // Its entry would be read back as two, and every later entry would stand for the wrong slot.
    const std::string listed = kComments + "1/p/Tea.so\r\n~end~\r\n";
    for (const std::string folder : {"a,b", "a\nb", "a\rb"}) {
        SCOPED_TRACE(folder);
        WriteList(listed);
        ::mkdir(home.File(folder).c_str(), 0755);
        const std::string path = home.File(folder + "/unhandled.so");
        // A real loadable library is copied in, so only its path can cause the refusal.
        home.Write(folder + "/unhandled.so", ReadAll(TestPlugin("unhandled")));
        prompter.Answer(Answer::OK);
        EXPECT_FALSE(AddFromManager(path));
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].title, "Unable to load plug-in");
        // Cleared so that the next folder's single box can be counted.
        prompter.boxes.clear();
        EXPECT_EQ(host.PluginCount, 0);
        EXPECT_EQ(host.PluginList.Count(), 0);
        // The list on disk stays byte for byte as it was written.
        EXPECT_EQ(List(), listed);
    }
}

TEST_F(PluginListTest, RatingsDecideTheRowAndTheEntryFlag) {
    // A plug-in that answers nothing is "Unknown", "Possible", and usable.
    ASSERT_TRUE(AddFromManager(TestPlugin("unhandled")));
    EXPECT_EQ(host.PluginList.Row(1).typeText, "Unknown");
    EXPECT_EQ(host.PluginList.Row(1).smallIcon, "Unknown");
    EXPECT_EQ(host.PluginList.Row(1).compatText, "Possible");
    EXPECT_TRUE(host.PluginList.Row(1).ticked);

    // 7 is shown as "No" but may be enabled; 3 is loaded, left unticked, listed with "0".
    TestPluginScript& seven = Script(0);
    seven.writeCompat = 1;
    seven.compat = 7;
    seven.writeType = 1;
    // 9 is outside the known type range, so the row reads "Unknown".
    seven.type = 9;
    TestPluginScript& bad = Script(1);
    bad.writeCompat = 1;
    bad.compat = PLUGIN_COMPAT_BAD;
    bad.writeMask = 1;
    bad.mask = PLUGIN_RES_WINDOW_MESSAGES;  // an unticked plug-in never becomes the receiver
    ASSERT_TRUE(AddFromManager(Scripted(0)));
    EXPECT_TRUE(AddFromManager(Scripted(1)));  // loaded: a row, though not usable
    EXPECT_EQ(host.PluginList.Row(2).compatText, "No");
    EXPECT_EQ(host.PluginList.Row(2).compatIcon, "CompatBad");
    EXPECT_EQ(host.PluginList.Row(2).typeText, "Unknown");
    // Rating 7 is ticked, while the BAD plug-in in row 3 is not.
    EXPECT_TRUE(host.PluginList.Row(2).ticked);
    EXPECT_EQ(host.PluginList.Row(3).compatText, "No");
    EXPECT_FALSE(host.PluginList.Row(3).ticked);
    // Slot 2 holds the BAD plug-in, which never got the enable event.
    EXPECT_EQ(host.Libraries.isEnabled(2), 0);
    // Slot 2 asked for window messages, yet the receiver index stays 0.
    EXPECT_EQ(host.SubclassPluginIndex, 0);
    // Entries keep the order they were added in, and the BAD plug-in is listed with "0".
    EXPECT_EQ(List(), kComments + "1" + TestPlugin("unhandled") + "\r\n1" + Scripted(0) + "\r\n0" +
                          Scripted(1) + "\r\n~end~\r\n");
}

TEST_F(PluginListTest, ConflictsNeedTickedRowsAndCommonBits) {
    // common receives the AND of the two masks, for example 3 & 6 = 2; 1 & 2 = 0 shares nothing.
    struct Case {
        int32_t first, second;
        bool tickFirst;
        bool conflict;
        int32_t common;
    } cases[] = {
        {3, 6, true, true, 2},
        {1, 2, true, false, 0},
        {3, 6, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
        // Each case starts from an empty slot table and list, so the two loads land in slots 0 and
        // 1.
        host.ShutdownAllPlugins();
        host.InitPluginSystem();
        host.PluginList.Clear();
        TestPluginScript& a = Script(0);
        TestPluginScript& b = Script(1);
        a.writeMask = b.writeMask = 1;
        a.mask = c.first;
        b.mask = c.second;
        LoadScripted(0);
        LoadScripted(1);
        // The rows are added by hand, because only their tick state matters to the check.
        host.PluginList.Add(1, PluginRow{});
        host.PluginList.Add(2, PluginRow{});
        host.PluginList.SetTicked(1, c.tickFirst);
        host.PluginList.SetTicked(2, true);
        int16_t slot = -1;
        int32_t common = 0;
        // Checks slot 1 against the other plug-ins; it meets slot 0 only when row 1, which stands
        // for slot 0, is ticked.
        EXPECT_EQ(FindPluginConflict(host, 1, slot, common), c.conflict);
        EXPECT_EQ(common, c.common);
        if (c.conflict) {
            EXPECT_EQ(slot, 0);
        }
    }
}

TEST_F(PluginListTest, APluginInConflictIsAddedUnticked) {
    TestPluginScript& a = Script(0);
    TestPluginScript& b = Script(1);
    a.writeMask = b.writeMask = 1;
    a.mask = 3;
    b.mask = 6;
    ASSERT_TRUE(AddFromManager(Scripted(0)));
    EXPECT_EQ(host.SubclassPluginIndex, 0);
    int16_t slot = 0, conflictSlot = -1;
    int32_t state = 0, mask = 0;
    // The first plug-in's ticked row has mask 3 and this one has 6, so the load returns false with
    // CONFLICT, the other slot 0 and the common bits 2.
    EXPECT_FALSE(LoadAndRegisterPlugin(host, Scripted(1), slot, state, conflictSlot, mask, false));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(state, PLUGIN_COMPAT_CONFLICT);
    EXPECT_EQ(conflictSlot, 0);
    EXPECT_EQ(mask, 2);
    EXPECT_EQ(host.PluginCount, 2);  // stays loaded
}

TEST_F(PluginListTest, AutoloadRemovesTheEntriesThatFailedAndWarnsWithTheirNumber) {
    // Every scripted plug-in in the list is configured, including the one whose entry is disabled.
    for (int i = 0; i < 3; ++i) Script(i);
    TestPluginScript& receiver = Script(2);
    receiver.writeMask = 1;
    receiver.mask = PLUGIN_RES_WINDOW_MESSAGES;
    TestPluginScript& incompatible = Script(0);
    incompatible.writeCompat = 1;
    incompatible.compat = PLUGIN_COMPAT_BAD;
    const std::string missing1 = home.File("Plugins/gone1.so");
    const std::string missing2 = home.File("Plugins/gone2.so");
    // Five entries: two name missing files, and one has the flag "x".
    WriteList(kComments + "1" + Scripted(0) + "\r\n1" + missing1 + "\r\nx" + Scripted(1) + "\r\n0" +
              missing2 + "\r\n1" + Scripted(2) + "\r\n~end~\r\n");
    // Kept to show that the rewrite goes over the old bytes without shortening the file.
    const size_t oldLength = List().size();

    prompter.Answer(Answer::OK);
    AutoloadPlugins(host);

    // Three plug-ins load and the two missing files fail.
    EXPECT_EQ(host.PluginCount, 3);
    ASSERT_EQ(host.PluginList.Count(), 3);
    EXPECT_EQ(host.PluginList.Row(1).tag, Scripted(0));
    EXPECT_EQ(host.PluginList.Row(2).tag, Scripted(1));
    EXPECT_EQ(host.PluginList.Row(3).tag, Scripted(2));
    // Flag "1" ticks even a plug-in rated "No"; a flag other than "1" is disabled.
    EXPECT_TRUE(host.PluginList.Row(1).ticked);
    EXPECT_EQ(host.PluginList.Row(1).compatText, "No");
    EXPECT_FALSE(host.PluginList.Row(2).ticked);
    EXPECT_TRUE(host.PluginList.Row(3).ticked);
    // Slot 2 asked for window messages and is ticked, so it becomes the receiver.
    EXPECT_EQ(host.SubclassPluginIndex, 2);

    std::vector<std::pair<int, int>> enabled;
    for (int k = 0; k < journal.count; ++k) {
        if (journal.entries[k].cmd == PLUGIN_EVT_ENABLED) {
            enabled.emplace_back(journal.entries[k].plugin, journal.entries[k].a1Low16);
        }
    }
    // Only the ticked slots 0 and 2 get the enable event, with low 16 bits of 0 rather than the -1
    // of an add from the manager.
    EXPECT_EQ(enabled, (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}}));

    // Failed entries are dropped, while the "x" flag is written back as it was.
    const std::string expected = kComments + "1" + Scripted(0) + "\r\nx" + Scripted(1) + "\r\n1" +
                                 Scripted(2) + "\r\n~end~\r\n";
    EXPECT_EQ(Head(expected), expected);
    EXPECT_EQ(List().size(), oldLength);

    ASSERT_EQ(prompter.boxes.size(), 1u);
    // The number in the text is the count of entries that failed, here the two missing files.
    EXPECT_EQ(prompter.boxes[0].text,
              "2 plugins failed to load. You may want to check your plug-in settings in the "
              "plug-in manager");
    EXPECT_EQ(prompter.boxes[0].title, "Plugin Autoload Failure");
    EXPECT_EQ(prompter.boxes[0].style, mb::Exclamation | mb::OKOnly);
}

TEST_F(PluginListTest, AutoloadWithOneFailureAndWithoutAFile) {
    // With no list file, autoload shows no box.
    AutoloadPlugins(host);
    EXPECT_TRUE(prompter.boxes.empty());

    // An entry too short to name a file fails too, and the removal drops that entry, not the
    // one after it.
    WriteList(kComments + "1\r\n0" + Scripted(0) + "\r\n~end~\r\n");
    prompter.Answer(Answer::OK);
    AutoloadPlugins(host);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    // Only the start of the text is compared; one entry failed.
    EXPECT_EQ(prompter.boxes[0].text.rfind("1 plugins failed to load.", 0), 0u);
    const std::string expected = kComments + "0" + Scripted(0) + "\r\n~end~\r\n";
    EXPECT_EQ(Head(expected), expected);
    EXPECT_EQ(host.PluginCount, 1);
}

TEST_F(PluginListTest, AMovedProgramFolderLoadsItsOwnCopyAndListsItsPath) {
    // The list of a program folder copied from one that is gone since: its plug-ins' paths
    // lie in that folder. A path that still exists is loaded from where it lies.
    TempFolder gone;
    const std::string old = gone.Path() + "/Plugins/";
    // Deleting the folder leaves a path under it that surely does not exist.
    std::filesystem::remove_all(gone.Path());
    const std::string own = home.File("Plugins/scripted3.so");
    // scripted3 now exists only beside this list, so its listed old path is missing but a file of
    // that name is found here.
    std::filesystem::copy_file(Scripted(3), own);
    std::filesystem::copy_file(Scripted(1), home.File("Plugins/scripted1.so"));
    // Four items: a bare "1", the old path of scripted3 marked disabled, scripted1 where it lies,
    // and an old path whose file exists nowhere.
    WriteList(kComments + "1\r\n0" + old + "scripted3.so\r\n1" + Scripted(1) + "\r\n1" + old +
              "absent.so\r\n~end~\r\n");

    prompter.Answer(Answer::OK);
    AutoloadPlugins(host);

    ASSERT_EQ(host.PluginList.Count(), 2);
    // Row 1 names the copy in this program's Plugins folder and keeps the disabled flag.
    EXPECT_EQ(host.PluginList.Row(1).tag, own);
    EXPECT_FALSE(host.PluginList.Row(1).ticked);
    // An existing path is loaded from where it lies, even though a copy sits beside the list.
    EXPECT_EQ(host.PluginList.Row(2).tag, Scripted(1));
    const std::string expected = kComments + "0" + own + "\r\n1" + Scripted(1) + "\r\n~end~\r\n";
    EXPECT_EQ(Head(expected), expected);
    // The entries that named nothing loadable are gone, as before.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text.rfind("2 plugins failed to load.", 0), 0u);

    // The next start loads the plug-in from the path now listed.
    host.ShutdownAllPlugins();
    host.InitPluginSystem();
    host.PluginList.Clear();
    AutoloadPlugins(host);
    ASSERT_EQ(host.PluginList.Count(), 2);
    EXPECT_EQ(host.PluginList.Row(1).tag, own);
    // The list is unchanged, because every listed path now exists.
    EXPECT_EQ(Head(expected), expected);
}

TEST_F(PluginListTest, RemovingAnEntryRewritesOverTheOldBytesAndUnloadsItsSlot) {
    Script(0);
    Script(1);
    LoadScripted(0);
    LoadScripted(1);
    const std::string old = kComments + "1" + Scripted(0) + "\r\n0" + Scripted(1) + "\r\n~end~\r\n";
    WriteList(old);
    // Index 1 is slot 1, the second entry; that slot gets the disabled event and is unloaded.
    RemovePluginFromList(host, 1, true);
    const std::string expected = kComments + "1" + Scripted(0) + "\r\n~end~\r\n";
    // The new text is shorter, so the old bytes after the new end marker remain.
    EXPECT_EQ(List(), expected + old.substr(expected.size()));
    EXPECT_EQ(host.PluginCount, 1);
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{1, PLUGIN_EVT_DISABLED}}));
}

TEST_F(PluginListTest, FlagChangesRewriteTheSameNamedEntryOnly) {
    // Without a list file, the change writes only the header and the end marker and does not add
    // the path.
    SetPluginListFlag("/x/a.so", true);
    EXPECT_EQ(List(), kComments + "~end~\r\n");

    WriteList(kComments + "1/p/Tea.so\r\n0/q/other.so\r\nab\r\n~end~\r\n");
    // Matches /p/Tea.so by file name whatever its folder and case, and sets its flag to 0; the
    // short "ab" item is dropped in the rewrite.
    SetPluginListFlag("/elsewhere/TEA.SO", false);
    std::string expected = kComments + "0/p/Tea.so\r\n0/q/other.so\r\n~end~\r\n";
    EXPECT_EQ(Head(expected), expected);
    // Only the entry with that name changes.
    SetPluginListFlag("/q/other.so", true);
    expected = kComments + "0/p/Tea.so\r\n1/q/other.so\r\n~end~\r\n";
    EXPECT_EQ(Head(expected), expected);
}

// A list that cannot be written (here its folder is a plain file, which not even root can
// write into) keeps its old state, and the user learns that the change will not last.
TEST_F(PluginListTest, AChangeTheListCannotTakeIsReported) {
    ::rmdir(home.File("Plugins").c_str());
    // A plain file now takes the folder's name, so the list path cannot be created.
    home.Write("Plugins", "not a folder");
    prompter.Answer(Answer::OK);
    SetPluginListFlag("/x/a.so", true);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    // The box names the list path and the system's reason.
    EXPECT_EQ(prompter.boxes[0].text, "The plug-in list could not be saved to " + PluginListPath() +
                                          " (Not a directory).\rThe change lasts only until "
                                          "Kestrelbinder is closed.");
    EXPECT_EQ(prompter.boxes[0].style, mb::OKOnly | mb::Exclamation);
    // The plain file is left untouched.
    EXPECT_EQ(ReadAll(home.File("Plugins")), "not a folder");
}

TEST(PluginListItems, SplitAtLineEndsAndCommasAndStopAfterTheEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {"#c\r\n1/a/b.so\r\n~end~\r\n1/after.so\r\n", {"#c", "1/a/b.so", "~end~"}},
        {"1/a,b/c.so\r\n", {"1/a", "b/c.so"}},
        {"   1/x.so\n\r\n\r\n0/y.so", {"1/x.so", "0/y.so"}},
        {"", {}},
    };
    // Leading spaces are trimmed, empty lines are skipped, commas split items, reading stops after
    // the "~end~" item, which is itself returned, and empty text gives no items.
    for (const Case& c : cases) EXPECT_EQ(ReadPluginListItems(c.text), c.items) << c.text;
}

}  // namespace
}  // namespace kb::testing
