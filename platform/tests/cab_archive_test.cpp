/*
 * Tests the cabinet archive functions end to end. CollectCabEntries turns selected files and
 * folders into entries with names inside the archive, BuildCab writes them as a stored or MsZip
 * archive, and ExtractCab unpacks an archive into a folder. Results are checked on the file system
 * and with the external cabextract and gcab tools, whose exit status must be 0. The tests also pin
 * down the error cases: entries the archive cannot hold, paths leading outside the destination,
 * files already there, truncated entries, and sources that change between gathering and building.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <chrono>
#include <fstream>
#include <filesystem>
#include <functional>

#include "app/core/testing/flush_log.h"
#include "app/core/testing/temp_folder.h"
#include "platform/cab_archive.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;
using kb::testing::ReadAll;
using kb::testing::TempFolder;

// A selection with a nested tree, an empty file and the kinds of entry an archive must not
// take: a FIFO and a link to a folder outside.
struct Selection {
    // src holds the selection; outside holds a file that only a symlink inside the tree reaches.
    TempFolder src;
    TempFolder outside;
    std::string single, tree;
    Selection() {
        // 300000 bytes is more than nine of the archive's 32 KB blocks.
        single = src.Write("single.bin", kb::testing::RandomBytes(300000, 3));
        tree = src.File("tree");
        fs::create_directories(tree + "/sub/deeper");
        src.Write("tree/top.txt", "top level\n");
        src.Write("tree/sub/deeper/data.bin", kb::testing::RandomBytes(70000, 4));
        src.Write("tree/sub/empty.txt", "");
        // Opening a FIFO for reading waits for a writer, so gathering has to leave it out rather
        // than read it.
        mkfifo((tree + "/pipe").c_str(), 0600);
        outside.Write("secret.txt", "must not be gathered");
        fs::create_directory_symlink(outside.Path(), tree + "/linked");
    }
};

std::vector<std::string> Names(const std::vector<CabEntry>& entries) {
    std::vector<std::string> names;
    for (const CabEntry& e : entries) names.push_back(e.nameInside);
    return names;
}

TEST(CabArchive, GathersAndCompressesASelectionThatUnpacksToTheSameTree) {
    Selection sel;
    // The loose file comes first, then the tree's files in sorted order with backslash separators.
    // The empty file gets an entry; the FIFO and the linked folder get none.
    const std::vector<CabEntry> entries = CollectCabEntries({sel.single}, {sel.tree}).entries;
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"single.bin", "tree\\sub\\deeper\\data.bin",
                                                        "tree\\sub\\empty.txt", "tree\\top.txt"}));
    for (CabKind kind : {CabKind::Stored, CabKind::MsZip}) {
        TempFolder work;
        const std::string cab = work.File("out.cab");
        // Every byte of the selection is read, and counted, once.
        std::atomic<uint64_t> read{0};
        BuildCab(cab, entries, kind, &read);
        // 300000, plus 10 for "top level\n", plus 70000; the empty file adds 0.
        EXPECT_EQ(read.load(), 300000u + 10 + 70000);
        // cabextract -t tests every file without writing anything.
        EXPECT_EQ(std::system(("cabextract -q -t '" + cab + "' >/dev/null").c_str()), 0);
        // The archive must not be readable by other users.
        EXPECT_EQ(fs::status(cab).permissions() & fs::perms::others_read, fs::perms::none);

        const std::string dest = work.File("dest");
        int calls = 0;
        // Each call gets a name and a percentage; four calls match the four entries.
        ExtractCab(cab, dest, [&](const std::string&, int p) {
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 100);
            ++calls;
        });
        EXPECT_EQ(calls, 4);
        EXPECT_EQ(ReadAll(dest + "/single.bin"), ReadAll(sel.single));
        EXPECT_EQ(ReadAll(dest + "/tree/sub/deeper/data.bin"),
                  ReadAll(sel.tree + "/sub/deeper/data.bin"));
        EXPECT_EQ(ReadAll(dest + "/tree/top.txt"), "top level\n");
        EXPECT_TRUE(fs::is_regular_file(dest + "/tree/sub/empty.txt"));
        EXPECT_FALSE(fs::exists(dest + "/tree/linked"));
        EXPECT_FALSE(fs::exists(dest + "/tree/pipe"));
    }
}

// Selected files of one name from different folders are common; each gets a name of its own,
// and cabextract unpacks every one of them.
TEST(CabArchive, SameNamedSelectionsGetNumberedNamesKeepingTheirExtension) {
    TempFolder src;
    std::vector<std::string> files;
    for (const char* path : {"a/readme.txt", "b/readme.txt", "c/readme.txt", "a/.profile",
                             "b/.profile", "a/notes", "b/notes", "a/docs"})
        files.push_back(src.Write(path, std::string("content of ") + path));
    src.Write("x/docs/in.txt", "first folder");
    src.Write("y/docs/in.txt", "second folder");
    const std::vector<CabEntry> entries =
        CollectCabEntries(files, {src.File("x/docs"), src.File("y/docs")}).entries;
    // Numbers start at (2) and go before the extension, and a leading dot is not an extension.
    // Files are named before folders, so the loose file "docs" keeps the plain name and the two
    // "docs" folders become "docs (2)" and "docs (3)".
    const std::vector<std::string> expected = {
        "readme.txt", "readme (2).txt", "readme (3).txt", ".profile",         ".profile (2)",
        "notes",      "notes (2)",      "docs",           "docs (2)\\in.txt", "docs (3)\\in.txt"};
    EXPECT_EQ(Names(entries), expected);

    TempFolder work;
    const std::string cab = work.File("same.cab");
    BuildCab(cab, entries, CabKind::Stored);
    const std::string dest = work.File("dest");
    fs::create_directories(dest);
    // Unpacks with the external tool, then compares each entry's file with its source after
    // turning backslashes into slashes.
    ASSERT_EQ(std::system(("cabextract -q -d '" + dest + "' '" + cab + "'").c_str()), 0);
    for (const CabEntry& e : entries) {
        std::string rel = e.nameInside;
        std::replace(rel.begin(), rel.end(), '\\', '/');
        EXPECT_EQ(ReadAll(dest + "/" + rel), ReadAll(e.sourcePath)) << rel;
    }
}

// Setting tm_isdst to -1 lets mktime decide whether daylight saving time applies on that date.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Sets the access time and the modification time both to mtime. The fatal assertion ends only this
// helper, not the test.
void SetModificationTime(const std::string& path, time_t mtime) {
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each file's modification time goes into the archive as the local date and time other
// readers show, and comes back out on that file only: its access time is not touched.
TEST(CabArchive, EachFileKeepsItsModificationTimeThroughTheArchive) {
    TempFolder src, work;
    // Epoch 0 lies before 1980 and is stored as the first moment of 1980. The 2150 time lies past
    // the end of 2107 and is stored as 23:59:58 on the last day of 2107.
    struct Case {
        const char* name;
        time_t mtime;
        time_t stored;  // what an archive can hold: 1980 to the end of 2107
    } cases[] = {
        {"tree/top.txt", LocalTime(2019, 7, 14, 12, 34, 56), LocalTime(2019, 7, 14, 12, 34, 56)},
        {"tree/sub/inner.bin", LocalTime(2001, 2, 3, 4, 5, 6), LocalTime(2001, 2, 3, 4, 5, 6)},
        {"tree/epoch.txt", 0, LocalTime(1980, 1, 1, 0, 0, 0)},
        {"tree/late.txt", LocalTime(2150, 6, 1, 8, 0, 0), LocalTime(2107, 12, 31, 23, 59, 58)},
    };
    for (const Case& c : cases) SetModificationTime(src.Write(c.name, c.name), c.mtime);
    const std::string cab = work.File("dated.cab");
    BuildCab(cab, CollectCabEntries({}, {src.File("tree")}).entries, CabKind::MsZip);

    const std::string listing = work.File("listing.txt");
    // cabextract -l shows each file as "dd.mm.yyyy hh:mm:ss | name", and the loop below matches
    // that against the stored local time.
    ASSERT_EQ(std::system(("cabextract -l '" + cab + "' > '" + listing + "'").c_str()), 0);
    const std::string listed = ReadAll(listing);
    // now is taken before unpacking. The check against now - 60 rules out an access time set to
    // the stored time, which lies years back.
    const time_t now = std::time(nullptr);
    ExtractCab(cab, work.File("dest"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char shown[32];
        std::tm tm{};
        localtime_r(&c.stored, &tm);
        std::strftime(shown, sizeof shown, "%d.%m.%Y %H:%M:%S", &tm);
        EXPECT_NE(listed.find(std::string(shown) + " | " + c.name), std::string::npos) << listed;

        struct stat st {};
        ASSERT_EQ(stat(work.File(std::string("dest/") + c.name).c_str(), &st), 0);
        // The unpacked file's modification time is the stored time exactly, including the clamped
        // cases.
        EXPECT_EQ(st.st_mtim.tv_sec, c.stored);
        EXPECT_GE(st.st_atim.tv_sec, now - 60) << "the access time is the unpacking's own";
    }
}

// Unpacking is done only once every file and every name it made is on the disk.
TEST(CabArchive, UnpackedFilesAndTheirFoldersAreFlushed) {
    TempFolder src, work;
    const char* files[] = {"tree/top.txt", "tree/sub/inner.bin"};
    for (const char* name : files) src.Write(name, name);
    const std::string cab = work.File("flushed.cab");
    BuildCab(cab, CollectCabEntries({}, {src.File("tree")}).entries, CabKind::MsZip);
    const std::string dest = work.File("dest");
    kb::testing::FlushLog log;
    ExtractCab(cab, dest);
    // lastFile ends as the latest log position of any file. Each folder, dest included, must
    // appear in the log after it.
    int lastFile = -1;
    for (const char* name : files) {
        const int at = kb::testing::FlushLog::FoundWhole(dest + "/" + name);
        EXPECT_GE(at, 0) << name << "\n" << kb::testing::FlushLog::Text();
        lastFile = std::max(lastFile, at);
    }
    for (const std::string& folder : {dest, dest + "/tree", dest + "/tree/sub"})
        EXPECT_GT(kb::testing::FlushLog::Find("folder " + kb::testing::FlushLog::Canonical(folder)),
                  lastFile)
            << folder << "\n"
            << kb::testing::FlushLog::Text();
}

TEST(CabArchive, UnpacksAnArchiveMadeByTheGcabTool) {
    TempFolder work;
    work.Write("in/a.txt", "alpha\n");
    work.Write("in/dir/b.bin", kb::testing::RandomBytes(50000, 9));
    const std::string cab = work.File("tool.cab");
    // -c creates the archive and -z compresses it. Running inside in/ stores the relative names
    // a.txt and dir/b.bin.
    ASSERT_EQ(
        std::system(
            ("cd '" + work.Path() + "/in' && gcab -c -z '" + cab + "' a.txt dir/b.bin").c_str()),
        0);
    ExtractCab(cab, work.File("dest"));
    EXPECT_EQ(ReadAll(work.File("dest/a.txt")), "alpha\n");
    EXPECT_EQ(ReadAll(work.File("dest/dir/b.bin")), ReadAll(work.File("in/dir/b.bin")));
}

TEST(CabArchive, EntriesLeadingOutsideTheDestinationAreNotWritten) {
    TempFolder work, outside;
    const std::string data = work.Write("data.txt", "payload");
    const std::string cab = work.File("evil.cab");
    // Each entry is a source file, a name inside and a size; 7 is the length of "payload". Beside
    // one sound entry they try a parent step, an absolute name, a path through a symlink placed in
    // the destination, and a step back out of a subfolder.
    BuildCab(cab,
             {{data, "..\\up.txt", 7},
              {data, "\\abs.txt", 7},
              {data, "link\\through.txt", 7},
              {data, "a\\..\\..\\up2.txt", 7},
              {data, "ok\\fine.txt", 7}},
             CabKind::Stored);
    const std::string dest = work.File("dest");
    fs::create_directories(dest);
    // The link points into outside, so writing link\through.txt would land there.
    fs::create_directory_symlink(outside.Path(), dest + "/link");
    try {
        ExtractCab(cab, dest);
        ADD_FAILURE() << "unsafe entries passed";
    } catch (const CabError& e) {
        const std::string what = e.what();
        for (const char* name : {"..\\up.txt", "\\abs.txt", "link\\through.txt"})
            EXPECT_NE(what.find(name), std::string::npos) << what;
    }
    // Refused entries do not stop the sound entry from being written.
    EXPECT_EQ(ReadAll(dest + "/ok/fine.txt"), "payload");
    EXPECT_FALSE(fs::exists(work.File("up.txt")));
    EXPECT_FALSE(fs::exists(outside.File("through.txt")));
    EXPECT_FALSE(fs::exists("/abs.txt"));
}

TEST(CabArchive, FilesAlreadyInTheDestinationAreKept) {
    TempFolder work;
    const std::string data = work.Write("data.txt", "from the archive");
    const std::string cab = work.File("set.cab");
    // 16 is the length of "from the archive".
    BuildCab(cab, {{data, "mine.txt", 16}, {data, "dir\\new.txt", 16}, {data, "dir\\old.txt", 16}},
             CabKind::Stored);
    const std::string dest = work.File("dest");
    work.Write("dest/mine.txt", "the user's own");
    work.Write("dest/dir/old.txt", "the user's nested own");
    try {
        ExtractCab(cab, dest);
        ADD_FAILURE() << "an existing file was overwritten without a word";
    } catch (const CabError& e) {
        // The kept files are listed in archive order, with slashes as separators.
        EXPECT_NE(
            std::string(e.what()).find("already in the destination folder:\nmine.txt\ndir/old.txt"),
            std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadAll(dest + "/mine.txt"), "the user's own");
    EXPECT_EQ(ReadAll(dest + "/dir/old.txt"), "the user's nested own");
    // A file that was not there yet is still written.
    EXPECT_EQ(ReadAll(dest + "/dir/new.txt"), "from the archive");
}

// An archive whose entry claims more data than the archive holds after it (stored, so the
// entries lie one after another).
std::string CabWithAShortEntry(const TempFolder& work, const std::string& shortName) {
    std::vector<CabEntry> entries;
    // Five entries of 1000 bytes each, every one filled with the first letter of its name.
    for (const char* name : {"a.txt", "b.txt", "dir\\old.txt", "c.txt", "dir\\d.txt"})
        entries.push_back(
            {work.Write(std::string("src/") + name, std::string(1000, name[0])), name, 1000});
    const std::string cab = work.File("short.cab");
    BuildCab(cab, entries, CabKind::Stored);
    std::string bytes = ReadAll(cab);
    // A file record: 32-bit size, 32-bit offset, folder, date, time, attributes, then the name.
    const size_t at = bytes.find(shortName + '\0');
    EXPECT_NE(at, std::string::npos);
    const uint32_t size = 100000;
    std::memcpy(&bytes[at - 16], &size, sizeof size);
    std::ofstream(cab, std::ios::binary | std::ios::trunc) << bytes;
    return cab;
}

// The entry that breaks off leaves no half-written file behind, the entries after it are still
// written (a file the user had is kept all the same), and the error lists what was not written,
// each under the path it would have had.
TEST(CabArchive, AnEntryThatBreaksOffIsRemovedAndTheOthersAreStillWritten) {
    const struct {
        std::string shortName, shown;
    } cases[] = {{"b.txt", "b.txt"}, {"c.txt", "c.txt"}, {"dir\\d.txt", "dir/d.txt"}};
    for (const auto& [shortName, shown] : cases) {
        SCOPED_TRACE(shortName);
        TempFolder work;
        const std::string cab = CabWithAShortEntry(work, shortName);
        const std::string dest = work.File("dest");
        // The archive also holds dir\old.txt, so the error has to report both kinds of failure.
        work.Write("dest/dir/old.txt", "the user's own");
        std::string what;
        try {
            ExtractCab(cab, dest);
        } catch (const CabError& e) {
            what = e.what();
        }
        EXPECT_NE(what.find("could not be unpacked and were not written:\n" + shown +
                            " (Unexpected early end-of-stream)"),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find("already in the destination folder:\ndir/old.txt"), std::string::npos)
            << what;
        // find and rfind agree only when dir/old.txt occurs exactly once in the message.
        EXPECT_EQ(what.find("dir/old.txt"), what.rfind("dir/old.txt")) << "named once: " << what;
        EXPECT_FALSE(fs::exists(dest + "/" + shown));
        EXPECT_EQ(ReadAll(dest + "/dir/old.txt"), "the user's own");
        // Apart from the broken entry, a.txt, b.txt and c.txt are written in full.
        for (const std::string name : {"a.txt", "b.txt", "c.txt"}) {
            if (name == shortName) continue;
            EXPECT_EQ(ReadAll(dest + "/" + name), std::string(1000, name[0])) << name;
        }
    }
}

// What the archive cannot hold is named, not gathered: folders with nothing in them (a FIFO is
// left out, so its folder counts as empty) and names holding the archive's folder separator,
// whose contents are not looked at.
TEST(CabArchive, TheSelectionNamesEmptyFoldersAndBackslashNames) {
    TempFolder src;
    src.Write("tree/kept.txt", "kept");
    src.Write("tree/a\\b.txt", "split in two");
    src.Write("tree/x\\y/inner.txt", "inside");
    fs::create_directories(src.File("tree/empty"));
    fs::create_directories(src.File("tree/only/empty too"));
    fs::create_directories(src.File("tree/piped"));
    mkfifo(src.File("tree/piped/fifo").c_str(), 0600);
    // lone is a selected folder that is itself empty.
    fs::create_directories(src.File("lone"));
    const std::string top = src.Write("top\\name", "top");
    const CabSelection sel = CollectCabEntries({top}, {src.File("tree"), src.File("lone")});
    EXPECT_EQ(Names(sel.entries), std::vector<std::string>{"tree\\kept.txt"});
    // Only the innermost empty folder is named: "only" holds a folder, so it is not listed itself.
    EXPECT_EQ(sel.emptyFolders,
              (std::vector<std::string>{src.File("tree/empty"), src.File("tree/only/empty too"),
                                        src.File("tree/piped"), src.File("lone")}));
    // top\name is a selected file, a\b.txt a file met while gathering, and x\y a folder whose
    // inner.txt is not looked at.
    EXPECT_EQ(sel.backslashNames,
              (std::vector<std::string>{top, src.File("tree/a\\b.txt"), src.File("tree/x\\y")}));
}

// Sizes and times are taken when the selection is read; by the end of its reading each file must
// still have them. The sizes straddle the archive's 32 KB blocks.
TEST(CabArchive, AFileChangedBeforeTheEndOfItsReadingFailsTheBuild) {
    // Each change keeps the path but alters the size or the time: it appends 4 bytes, cuts the
    // file to half (1 byte becomes 0), or moves the modification time 3 seconds on.
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } changes[] = {
        {"grown", [](const std::string& p) { std::ofstream(p, std::ios::app) << "more"; }},
        {"shrunk", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"touched",
         [](const std::string& p) {
             fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(3));
         }},
    };
    // The sizes are 1 byte, exactly one 32768-byte block, and 70000 bytes, which runs into a third
    // block.
    for (size_t size : {1, 32768, 70000}) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + c.what);
            TempFolder src, work;
            src.Write("tree/a.bin", std::string(size, 'a'));
            const std::string changed = src.Write("tree/b.bin", std::string(size, 'b'));
            src.Write("tree/c.bin", std::string(size, 'c'));
            const std::vector<CabEntry> entries = CollectCabEntries({}, {src.File("tree")}).entries;
            BuildCab(work.File("whole.cab"), entries, CabKind::Stored);  // unchanged: built
            // Only b.bin changes, so a.bin is read first without trouble and the error must name
            // b.bin.
            c.change(changed);
            try {
                // The entries still carry the sizes and times taken before the change.
                BuildCab(work.File("changed.cab"), entries, CabKind::MsZip);
                ADD_FAILURE() << "built";
            } catch (const CabSourceChanged& e) {
                EXPECT_EQ(e.Path(), changed);
            }
        }
    }
}

TEST(CabArchive, SafeEntryPathsAndTheSizeLimit) {
    // Backslashes become slashes. Empty, rooted, "..", "." and doubled-separator names, and a
    // trailing separator, all give "".
    EXPECT_EQ(SafeEntryPath("a\\b\\c.txt"), "a/b/c.txt");
    for (const char* bad : {"", "/x", "\\x", "a\\..\\b", "..", "a\\\\b", "a\\.\\b", "a\\"})
        EXPECT_EQ(SafeEntryPath(bad), "") << bad;

    TempFolder work;
    const std::string data = work.Write("d", "x");
    const std::string cab = work.File("big.cab");
    // One byte over the total limit is refused, and no archive file is created.
    EXPECT_THROW(BuildCab(cab, {{data, "a", kCabMaxTotalBytes}, {data, "b", 1}}, CabKind::Stored),
                 CabError);
    EXPECT_FALSE(fs::exists(cab));
    // Exactly the limit passes the size check (and then fails on the shared name, before
    // anything is written).
    try {
        // kCabMaxTotalBytes - 1 plus 1 is exactly the limit, so the error that follows is not the
        // size error.
        BuildCab(cab, {{data, "same", kCabMaxTotalBytes - 1}, {data, "same", 1}}, CabKind::Stored);
        ADD_FAILURE() << "built";
    } catch (const CabError& e) {
        EXPECT_EQ(std::string(e.what()).find("The selection holds"), std::string::npos) << e.what();
    }
    // Two entries sharing a name are refused even when the sizes are small.
    EXPECT_THROW(BuildCab(cab, {{data, "same", 1}, {data, "same", 1}}, CabKind::Stored), CabError);
    // An archive counts its files in 16 bits: one file more is refused before anything is
    // written, the most it counts passes (and fails on the shared name).
    for (size_t count : {kCabMaxFiles, kCabMaxFiles + 1}) {
        try {
            // count copies of a zero-size entry named "same". Only the count above kCabMaxFiles
            // names "65536 files" in its error, and no archive is left behind either way.
            BuildCab(cab, std::vector<CabEntry>(count, CabEntry{data, "same", 0}), CabKind::Stored);
            ADD_FAILURE() << "built";
        } catch (const CabError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find("65536 files") != std::string::npos, count > kCabMaxFiles) << what;
        }
        EXPECT_FALSE(fs::exists(cab));
    }
    // data holds "x", which is not an archive, so unpacking it throws.
    EXPECT_THROW(ExtractCab(data, work.File("out")), CabError);
}

}  // namespace
}  // namespace kb::platform
