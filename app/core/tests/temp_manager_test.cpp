/*
 * Tests the TempManager singleton, which keeps at most one temp file path per key: CreateTempFile
 * makes a new file in TMPDIR, MarkTempFile registers an existing path, UnmarkTempFile forgets the
 * key and keeps the file, and RemoveTempFile and RemoveAllTempFiles delete files. The fixture
 * points TMPDIR and KESTRELBINDER_HOME at private folders, so new files and the debug log land
 * there. Because the instance lives on after each test, TearDown unregisters every key the tests
 * use. Warnings go to a ScriptedPrompter; each test queues Answer::OK before the call that should
 * show one, then counts the boxes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "app/core/debug_log.h"
#include "app/core/kb_error.h"
#include "app/core/temp_manager.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::ScriptedPrompter;
using testing::TempFolder;

class TempManagerTest : public ::testing::Test {
protected:
    TempFolder tmp;
    TempFolder home;
    ScopedEnv tmpdir{"TMPDIR", tmp.Path()};
    ScopedEnv homeEnv{"KESTRELBINDER_HOME", home.Path()};
    // A reference to the one process-wide instance, so a key registered here stays registered
    // unless TearDown clears it.
    TempManager& tm = TempManager::Instance();

    // Resets the log flag so later tests write no log lines. It unmarks rather than removes, so
    // each file is left for its TempFolder to delete.
    void TearDown() override {
        DebugLogEnabled = false;
        for (const char* k :
             {"Archive", "EncArchive", "AssArchive", "AssEncArchive", "X", "Y", "Z"})
            try {
                // Throws for a key that is not registered, which skips the unmark and so avoids
                // its warning box.
                tm.GetTempFilePath(k);
                tm.UnmarkTempFile(k);  // the folder goes with the fixture
            } catch (const KbError&) {
            }
    }
};

// Uses the KbError that GetTempFilePath throws for an unknown key as the answer; any error number
// other than InvalidArgument fails the test.
bool Registered(TempManager& tm, const std::string& key) {
    try {
        tm.GetTempFilePath(key);
        return true;
    } catch (const KbError& e) {
        EXPECT_EQ(e.Number(), err::InvalidArgument);
        return false;
    }
}

// Each created name is "kbt", then hex digits, then ".tmp". The file sits directly in TMPDIR, is
// empty, and only its owner can read and write it.
TEST_F(TempManagerTest, CreatesOwnerOnlyFilesNamedInTheSystemStyle) {
    DebugLogEnabled = true;
    const std::string a = tm.CreateTempFile("Archive", "kbt");
    const std::string b = tm.CreateTempFile("EncArchive", "kbt");
    EXPECT_NE(a, b);
    EXPECT_EQ(tm.GetTempFilePath("Archive"), a);
    for (const std::string& p : {a, b}) {
        EXPECT_EQ(fs::path(p).parent_path().string(), tmp.Path());
        EXPECT_TRUE(
            std::regex_match(fs::path(p).filename().string(), std::regex("kbt[0-9A-F]+\\.tmp")))
            << p;
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Masks off the file type and keeps the permission bits; 0600 is read and write for the
        // owner only.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
    // Each creation adds one CRLF-ended line to KxDebugLog.txt in the home folder.
    EXPECT_EQ(testing::ReadAll(home.File("KxDebugLog.txt")),
              "Temp file created: " + a + "\r\nTemp file created: " + b + "\r\n");
}

// Registering a key that already holds a file deletes the earlier file first.
TEST_F(TempManagerTest, CreatingAKeyAgainDeletesTheFirstFile) {
    const std::string first = tm.CreateTempFile("AssEncArchive", "kbt");
    const std::string second = tm.CreateTempFile("AssEncArchive", "kbt");
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(tm.GetTempFilePath("AssEncArchive"), second);
}

// A TMPDIR that does not exist makes creation fail; the error names that folder, and the key's
// earlier file and registration are left as they were.
TEST_F(TempManagerTest, CreateRaisesWhenNoFileCanBeMade) {
    ScopedEnv missing("TMPDIR", tmp.File("no/such/dir"));
    const std::string kept = tmp.Write("kept", "k");
    tm.MarkTempFile("Archive", kept);
    try {
        tm.CreateTempFile("Archive", "kbt");
        ADD_FAILURE() << "no error";
    } catch (const KbError& e) {
        EXPECT_EQ(e.Number(), err::PathFileAccess);
        EXPECT_EQ(e.Source(), "CreateTempFile");
        EXPECT_NE(e.Description().find(tmp.File("no/such/dir")), std::string::npos);
    }
    EXPECT_EQ(tm.GetTempFilePath("Archive"), kept);
    EXPECT_TRUE(fs::exists(kept));
}

// Marking a new path deletes the file it replaces. Marking the path already held keeps that file.
TEST_F(TempManagerTest, MarkReplacesAnotherFileButNeverDeletesTheOneTakenOver) {
    const std::string q = tmp.Write("q", "q");
    const std::string p = tmp.Write("p", "p");
    tm.MarkTempFile("EncArchive", q);
    tm.MarkTempFile("EncArchive", p);
    EXPECT_FALSE(fs::exists(q));
    EXPECT_EQ(tm.GetTempFilePath("EncArchive"), p);
    tm.MarkTempFile("EncArchive", p);
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(tm.GetTempFilePath("EncArchive"), p);
}

TEST_F(TempManagerTest, UnmarkKeepsTheFileAndForgetsTheKey) {
    ScriptedPrompter prompter;
    const std::string f = tm.CreateTempFile("Archive", "kbt");
    tm.UnmarkTempFile("Archive");
    EXPECT_FALSE(Registered(tm, "Archive"));
    EXPECT_TRUE(fs::exists(f));
    fs::remove(f);

    // The key is gone now, so this unmark shows one warning box.
    prompter.Answer(Answer::OK);
    tm.UnmarkTempFile("Archive");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Warning");
    EXPECT_EQ(prompter.boxes[0].style, mb::OKOnly | mb::Exclamation);
    EXPECT_EQ(prompter.boxes[0].text,
              "There was a problem unmarking a file as being temporary. This is non-fatal but if "
              "you have saved an unfinished task it could cause problems restoring this task.");
}

// A silent remove of an unknown key shows nothing. A non-silent remove of a registered file
// deletes it quietly; a second non-silent remove of the same key warns.
TEST_F(TempManagerTest, RemoveWarnsOnlyWhenNotSilent) {
    ScriptedPrompter prompter;
    tm.RemoveTempFile("X", true);  // not registered: nothing at all
    EXPECT_TRUE(prompter.boxes.empty());

    const std::string f = tm.CreateTempFile("X", "kbt");
    tm.RemoveTempFile("X", false);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_TRUE(prompter.boxes.empty());

    prompter.Answer(Answer::OK);
    tm.RemoveTempFile("X", false);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text,
              "There was a problem removing a temporary file. This is non-fatal and probably "
              "nothing to worry about.");
}

TEST_F(TempManagerTest, RemoveAllStopsAtTheFirstFileThatCannotBeDeleted) {
    ScriptedPrompter prompter;
    const std::string a = tm.CreateTempFile("X", "kbt");
    // Y is marked with a folder that is not empty, so deleting it fails.
    const std::string stuck = tmp.Write("stuck/inner", "i");  // a non-empty folder: unlink fails
    tm.MarkTempFile("Y", tmp.File("stuck"));
    const std::string c = tm.CreateTempFile("Z", "kbt");

    prompter.Answer(Answer::OK);
    // The failure on Y shows one warning and ends the cleanup: X is gone, while Y and Z stay
    // registered and Z's file remains.
    tm.RemoveAllTempFiles();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Warning");
    EXPECT_EQ(prompter.boxes[0].style, mb::OKOnly | mb::Exclamation);
    EXPECT_EQ(prompter.boxes[0].text,
              "A problem occurred while cleaning up temporary files. This is non-fatal but if it "
              "alarms you, you could always run the disk cleanup wizard (Windows 98 and later) or "
              "remove the contents of the TEMP directory manually.");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(Registered(tm, "X"));
    EXPECT_TRUE(Registered(tm, "Y"));
    EXPECT_TRUE(Registered(tm, "Z"));
    EXPECT_TRUE(fs::exists(c));

    // Once Y is forgotten, a second cleanup removes Z with no further box.
    tm.UnmarkTempFile("Y");
    tm.RemoveAllTempFiles();
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(prompter.boxes.size(), 1u);
}

// Every call except the silent remove writes exactly one CRLF-ended line. RemoveAllTempFiles
// writes a single line, even with nothing left to remove.
TEST_F(TempManagerTest, EachOperationLogsItsLine) {
    ScriptedPrompter prompter;
    DebugLogEnabled = true;
    const std::string kept = tmp.Write("kept", "k");
    tm.MarkTempFile("Archive", kept);
    tm.UnmarkTempFile("Archive");
    const std::string made = tm.CreateTempFile("X", "kbt");
    tm.RemoveTempFile("X", false);
    tm.RemoveTempFile("X", true);  // silent: no line
    tm.RemoveAllTempFiles();
    EXPECT_EQ(testing::ReadAll(home.File("KxDebugLog.txt")),
              "Marking " + kept +
                  " as temporary\r\n"
                  "Unmarking " +
                  kept +
                  " as temporary\r\n"
                  "Temp file created: " +
                  made +
                  "\r\n"
                  "Removing temp file " +
                  made +
                  " if it exists\r\n"
                  "Removing all temporary files\r\n");
    EXPECT_TRUE(prompter.boxes.empty());
}

}  // namespace
}  // namespace kb
