// A resumed split writes only into the files its checks examined, and never through a name
// that has come to stand for a user's file (a hard link put in its place, or shared with a
// snapshot of the folder).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/active_splitter.h"
#include "app/core/kb_error.h"
#include "app/core/testing/scripted_prompter.h"
#include "split_fixtures.h"
#include "split_resume_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::BytesIn;
using testing::FolderBytes;
using testing::ReadAll;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::SplitResumeTest;

// A resume writes only into the files its checks examined: the piece in progress swapped for a
// hard link to a user's file after the check is refused. Under the name of a piece still to
// come, agreed to be replaced, the piece is made anew: what stands there by then (a hard link
// to a user's file, swapped in after the question; a fresh split's too) loses its name only.
TEST_F(SplitResumeTest, APieceSwappedForAHardLinkIsNeverWrittenThrough) {
    ScriptedPrompter p;
    const FolderBytes reference = Uninterrupted(aftTarnwolde);
    const std::string notes = dir.Write("notes.txt", "Call the plumber; buy milk and bread.\n");
    const std::string pieces = dir.File("pieces");
    const auto swap = [&](const std::string& piece) {
        fs::remove(pieces + "/" + piece);
        fs::create_hard_link(notes, pieces + "/" + piece);
    };
    SaveTaskAt("pieces", aftTarnwolde, 10);  // inside piece 2: pieces 3 and 4 are to come
    const std::string saved = ReadAll(task);
    {
        ActiveSplitter s;
        s.SegmentSize = 4096;
        s.SetResumeInfo(task);
        swap("data.002");
        p.Answer(Answer::OK);
        EXPECT_EQ(s.Split(), 1);
        EXPECT_FALSE(s.LastSplitCompleted());
    }
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to resume");
    EXPECT_EQ(p.boxes[0].text, "The unfinished task cannot be resumed: " + pieces +
                                   "/data.002 has been replaced by another file since the task "
                                   "was checked. The task has been kept as it was.");
    EXPECT_EQ(ReadAll(notes), "Call the plumber; buy milk and bread.\n");
    EXPECT_EQ(ReadAll(task), saved);
    EXPECT_EQ(testing::FilesIn(pieces), (std::vector<std::string>{"data.001", "data.002"}));
    fs::remove_all(pieces);

    for (bool resumed : {true, false}) {
        SCOPED_TRACE(resumed ? "resumed" : "fresh");
        p.boxes.clear();
        ActiveSplitter s;
        Recorder r;
        if (resumed) {
            SaveTaskAt("pieces", aftTarnwolde, 10);
            s.SegmentSize = 4096;
            s.SetResumeInfo(task);
        } else {
            Configure(s, "pieces", aftTarnwolde);
        }
        dir.Write("pieces/data.004", "left from an earlier split");
        // In piece 3, after the question.
        r.onInterval = [&](int i) {
            if (i == 8) swap("data.004");
        };
        s.SetListener(&r);
        p.Answer(Answer::Yes);
        EXPECT_EQ(s.Split(), 1);
        EXPECT_TRUE(s.LastSplitCompleted());
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Files already exist");
        EXPECT_EQ(ReadAll(notes), "Call the plumber; buy milk and bread.\n");
        EXPECT_TRUE(BytesIn(pieces) == reference);
        fs::remove_all(pieces);
    }
}

// A folder kept in hard-link snapshots (cp -al) shares the piece in progress with the
// snapshot: the resume is refused before anything is written, and the snapshot stays as it
// was. The piece replaced with a copy of itself, the task resumes.
TEST_F(SplitResumeTest, APieceWithAnotherNameIsRefusedAndItsSnapshotKept) {
    for (int32_t format : {aftTarnwolde, aftRaw}) {
        SCOPED_TRACE(format);
        const FolderBytes reference = Uninterrupted(format);
        {
            ScriptedPrompter quiet;
            SaveTaskAt("pieces", format, 10);
        }
        const std::string pieces = dir.File("pieces");
        const std::string snapshot = dir.File("snapshot");
        ASSERT_EQ(std::system(("cp -al '" + pieces + "' '" + snapshot + "'").c_str()), 0);
        const FolderBytes before = BytesIn(snapshot);
        const std::string saved = ReadAll(task);
        testing::ExpectResumeRefused(
            task, "The unfinished task cannot be resumed: " + pieces +
                      "/data.002 has another name as well (a hard link, as snapshot backups "
                      "make), so writing into it would change the file under that name too. The "
                      "task has been kept as it was; to resume it, first replace the file with a "
                      "copy of itself.");
        EXPECT_TRUE(BytesIn(snapshot) == before);
        EXPECT_TRUE(BytesIn(pieces) == before);
        EXPECT_EQ(ReadAll(task), saved);

        fs::copy_file(pieces + "/data.002", dir.File("copy"));
        fs::rename(dir.File("copy"), pieces + "/data.002");
        ScriptedPrompter p;
        EXPECT_EQ(Resume(), 1);
        EXPECT_TRUE(BytesIn(pieces) == reference);
        EXPECT_TRUE(BytesIn(snapshot) == before);
        fs::remove_all(pieces);
        fs::remove_all(snapshot);
    }
}

// A resumed split stopped without saving goes back to its task through the piece file it
// continued, never through the name, swapped meanwhile for a hard link to a user's file.
TEST_F(SplitResumeTest, GoingBackToTheTaskLeavesAPieceSwappedMeanwhileAlone) {
    ScriptedPrompter p;
    const std::string notes = dir.Write("notes.txt", "Call the plumber; buy milk and bread.\n");
    const std::string piece = dir.File("pieces/data.002");
    SaveTaskAt("pieces", aftTarnwolde, 10);
    ActiveSplitter s;
    Recorder r;
    r.onInterval = [&](int i) {
        if (i != 1) return;
        fs::remove(piece);
        fs::create_hard_link(notes, piece);
    };
    r.cancelAtInterval = 2;
    s.SetListener(&r);
    s.SegmentSize = 4096;
    s.SetResumeInfo(task);
    EXPECT_EQ(s.Split(), 1);
    EXPECT_FALSE(s.LastSplitCompleted());
    EXPECT_EQ(ReadAll(notes), "Call the plumber; buy milk and bread.\n");
    EXPECT_TRUE(p.boxes.empty());
}

// A file that comes under the name of a piece still to come after the question (another
// program's, a sync tool's) was never agreed to: it is asked about before it is replaced, and
// No stops the split as a stop at "Problem creating file" does. The file stays as it was, and
// so do the pieces made before it (a resumed split goes back to its task).
TEST_F(SplitResumeTest, AFileComingUnderAPieceNameAfterTheQuestionIsReplacedOnlyAfterAYes) {
    struct Case {
        const char* what;
        bool resumed;
        Answer answer;
    } cases[] = {
        {"fresh, No", false, Answer::No},
        {"fresh, Yes", false, Answer::Yes},
        {"resumed, No", true, Answer::No},
    };
    const FolderBytes reference = Uninterrupted(aftTarnwolde);
    const std::string pieces = dir.File("pieces");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        ActiveSplitter s;
        Recorder r;
        if (c.resumed) {
            SaveTaskAt("pieces", aftTarnwolde, 10);  // inside piece 2
            s.SegmentSize = 4096;
            s.SetResumeInfo(task);
        } else {
            Configure(s, "pieces", aftTarnwolde);
        }
        const std::string saved = c.resumed ? ReadAll(task) : "";
        FolderBytes kept = BytesIn(pieces);
        const std::string mine = pieces + "/data.003";
        r.onInterval = [&](int i) {
            if (i == 3) dir.Write("pieces/data.003", "the user's own file");
        };
        s.SetListener(&r);
        p.Answer(c.answer);
        EXPECT_EQ(s.Split(), 1);
        EXPECT_EQ(s.LastSplitCompleted(), c.answer == Answer::Yes);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Files already exist");
        EXPECT_EQ(p.boxes[0].style, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
        EXPECT_EQ(p.boxes[0].text,
                  mine + " already exists. Replace it with a fragment of this split?");
        if (c.answer == Answer::Yes) {
            EXPECT_TRUE(BytesIn(pieces) == reference);
        } else {
            if (!c.resumed) kept = {*reference.find("data.001"), *reference.find("data.002")};
            kept["data.003"] = "the user's own file";
            EXPECT_TRUE(BytesIn(pieces) == kept);
        }
        EXPECT_EQ(c.resumed ? ReadAll(task) : saved, saved);
        fs::remove_all(pieces);
    }
}

}  // namespace
}  // namespace kb
