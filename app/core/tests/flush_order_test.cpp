// Nothing is said to be done, and no disk is asked to be changed, before its data is on the
// disk: the order of flushes, renames and the engine's events, as the flush log records them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/active_splitter.h"
#include "app/core/big_file.h"
#include "app/core/kb_error.h"
#include "app/core/testing/fake_disks.h"
#include "app/core/testing/flush_log.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/tests/assembler_join_fixture.h"
#include "split_fixtures.h"

namespace kb {
namespace {

using testing::FlushLog;
using testing::PieceName;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::TempFolder;

struct Split {
    TempFolder dir;
    std::string source = dir.Write("movie.avi", testing::Str(testing::RandomBytes(100000, 5)));
    ActiveSplitter s;
    Recorder events;

    // Pieces of 30000 bytes into dir/out: four or five of them.
    Split(int32_t format, bool span) {
        std::filesystem::create_directories(dir.File("out"));
        s.SetFileFormat(format);
        s.SetBigFile(source);
        s.FilenameToStore = "movie.avi";
        s.SetDestinationFolder(dir.File("out"));
        s.SetFragmentSize(30000);
        s.SegmentSize = 4096;
        s.SpanDisks = span;
        s.SetListener(&events);
    }
    std::string Folder() const { return FlushLog::Canonical(dir.File("out")); }
};

// Every piece must be whole on its disk before the next disk is asked for, and so must the
// piece's name in its folder.
TEST(FlushOrder, ASpannedSplitFlushesEachPieceAndItsFolderBeforeTheNextDisk) {
    for (const int32_t format : {aftRaw, aftTarnwolde}) {
        SCOPED_TRACE(format);
        ScriptedPrompter p;
        testing::FakeDisks disks;
        Split run(format, true);
        run.s.DontAskForFirstDisk = true;
        FlushLog log;
        int asked = 0;
        run.events.onDisk = [&](int32_t disk) {
            ++asked;
            const int piece = FlushLog::FoundWhole(PieceName(run.s, disk - 1));
            EXPECT_GE(piece, 0) << "piece " << disk - 1 << "\n" << FlushLog::Text();
            const std::vector<std::string> lines = FlushLog::Lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "folder " + run.Folder()) << FlushLog::Text();
        };
        run.s.Split();
        const int32_t count = run.s.FragsNeeded();
        ASSERT_GE(count, 3);
        EXPECT_EQ(asked, count - 1);
        EXPECT_GE(FlushLog::FoundWhole(PieceName(run.s, count)), 0) << FlushLog::Text();
        EXPECT_TRUE(run.s.LastSplitCompleted());
    }
}

// A split that returns has its pieces on the disk, and their names.
TEST(FlushOrder, AFinishedSplitHasFlushedEveryPieceThenTheirFolder) {
    for (const int32_t format : {aftRaw, aftTarnwolde}) {
        SCOPED_TRACE(format);
        ScriptedPrompter p;
        Split run(format, false);
        FlushLog log;
        run.s.Split();
        ASSERT_TRUE(run.s.LastSplitCompleted());
        int last = -1;
        for (int32_t n = 1; n <= run.s.FragsNeeded(); ++n) {
            const int at = FlushLog::FoundWhole(PieceName(run.s, n));
            EXPECT_GE(at, 0) << "piece " << n << "\n" << FlushLog::Text();
            last = std::max(last, at);
        }
        const std::vector<std::string> lines = FlushLog::Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "folder " + run.Folder());
        EXPECT_GT(static_cast<int>(lines.size()) - 1, last);
    }
}

// The task file reaches the disk only after what it goes on with, and replaces an earlier one
// in one step: written beside it, flushed, renamed in, its folder flushed.
void ExpectTaskAfter(const std::vector<std::string>& files, const std::string& task) {
    const std::string name = FlushLog::Canonical(task);
    const int written = FlushLog::FindStart("flush " + name + ".");
    ASSERT_GE(written, 0) << FlushLog::Text();
    for (const std::string& f : files) {
        const int at = FlushLog::FoundWhole(f);
        EXPECT_GE(at, 0) << f << "\n" << FlushLog::Text();
        EXPECT_LT(at, written) << f << "\n" << FlushLog::Text();
    }
    const int renamed = FlushLog::FindStart("rename " + name + ".");
    ASSERT_GT(renamed, written) << FlushLog::Text();
    const std::vector<std::string> lines = FlushLog::Lines();
    EXPECT_EQ(lines.at(renamed).substr(lines.at(renamed).rfind(' ') + 1), name);
    const int folder =
        FlushLog::Find("folder " + FlushLog::Canonical(std::filesystem::path(task).parent_path()));
    EXPECT_GT(folder, renamed) << FlushLog::Text();
}

TEST(FlushOrder, ASavedSplitTaskIsWrittenAfterItsPiecesAndSourceAreFlushed) {
    ScriptedPrompter p;
    Split run(aftTarnwolde, false);
    TempFolder tasks;
    run.events.cancelAtInterval = 11;  // eight chunks a piece: inside piece 2
    run.events.saveTo = tasks.File("job.tsk");
    FlushLog log;
    run.s.Split();
    ASSERT_TRUE(std::filesystem::exists(tasks.File("job.tsk")));
    ExpectTaskAfter({PieceName(run.s, 1), PieceName(run.s, 2), run.source}, tasks.File("job.tsk"));
}

TEST(FlushOrder, ASavedJoinTaskIsWrittenAfterItsUnfinishedOutputIsFlushed) {
    ScriptedPrompter p;
    testing::Join join;
    FlushLog log;
    join.StopAndSave();
    ASSERT_TRUE(std::filesystem::exists(join.other.File("job.uft")));
    ExpectTaskAfter({join.a.BigFile}, join.other.File("job.uft"));
}

// The joined file takes its name only once it is whole on the disk, and the name is flushed
// before the join says it is done.
TEST(FlushOrder, AJoinFlushesItsOutputBeforeTheRenameAndTheFolderAfter) {
    ScriptedPrompter p;
    testing::Join join;
    FlushLog log;
    ASSERT_EQ(join.Run(), 0);
    const std::string final = FlushLog::Canonical(join.a.BigFile);
    const std::string part = final + ".part";
    const int flushed = FlushLog::Find("flush " + part + " 4000");
    const int renamed = FlushLog::Find("rename " + part + " " + final);
    ASSERT_GE(flushed, 0) << FlushLog::Text();
    EXPECT_GT(renamed, flushed) << FlushLog::Text();
    const std::vector<std::string> lines = FlushLog::Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "folder " + FlushLog::Canonical(join.dest.Path())) << FlushLog::Text();
}

// A flush that fails is a write that failed: the run is not said to be done, and the joined
// file does not take its name.
TEST(FlushOrder, AFlushThatFailsEndsNoRunAsDone) {
    {
        ScriptedPrompter p;
        p.Answer(Answer::Cancel).Answer(Answer::Yes);
        Split run(aftTarnwolde, false);
        FlushLog log;
        FlushLog::FailUnder(run.dir.File("out"));
        run.s.Split();
        EXPECT_FALSE(run.s.LastSplitCompleted());
        ASSERT_EQ(p.boxes.size(), 2u);
        EXPECT_EQ(p.boxes[0].title, "Problem writing data");
    }
    {
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        testing::Join join;
        FlushLog log;
        FlushLog::FailUnder(join.dest.Path());
        EXPECT_THROW(join.Run(), KbError);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_NE(p.boxes[0].text.find("Input/output error"), std::string::npos) << p.boxes[0].text;
        EXPECT_TRUE(std::filesystem::is_empty(join.dest.Path()));
    }
}

// The disk gets to work on the data while it is written, so that the flush at the end finds
// little left to do.
TEST(FlushOrder, WritesStartGoingToTheDiskWhileTheyAreMade) {
    TempFolder dir;
    const std::string path = dir.File("big");
    const std::string chunk(1 << 20, 'x');
    FlushLog log;
    ASSERT_NE(platform::bigfileOpen(path, 1, "wb"), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(platform::bigfileWrite(chunk.data(), static_cast<int32_t>(chunk.size()), 1),
                  static_cast<int32_t>(chunk.size()));
    const std::string name = FlushLog::Canonical(path);
    EXPECT_EQ(FlushLog::Lines(), (std::vector<std::string>{"start " + name + " 0 8388608",
                                                           "start " + name + " 8388608 8388608"}));
    EXPECT_EQ(platform::bigfileFlush(1), 0);
    EXPECT_EQ(platform::bigfileClose(1), 0);
    EXPECT_EQ(FlushLog::Lines().back(), "flush " + name + " 20971520");
}

}  // namespace
}  // namespace kb
