// Splits across disks that stop, resume or meet files already there: a piece is continued only
// on the disk that holds it, and a file of the user's on any disk is replaced only after a Yes.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/core/active_splitter.h"
#include "app/core/testing/fake_disks.h"
#include "app/core/testing/faulty_io.h"
#include "app/core/testing/scripted_prompter.h"
#include "split_fixtures.h"

namespace kb {
namespace {

using testing::FakeDisks;
using testing::FaultyIo;
using testing::FilesIn;
using testing::Names;
using testing::ReadAll;
using testing::ReadSeries;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::SplitEvent;
using testing::SplitIntegrityTest;

TEST_F(SplitIntegrityTest, NotEnoughRoomCancelledWithASavePathSavesATaskThatAsksForTheDiskAgain) {
    std::vector<std::string> reference;
    {
        ScriptedPrompter p;
        ActiveSplitter s;
        Configure(s, "whole", aftTarnwolde);
        ASSERT_EQ(s.Split(), 1);
        for (const auto& piece : ReadSeries(s, 1, s.FragsNeeded()))
            reference.push_back(piece.bytes);
    }
    ScriptedPrompter p;
    FakeDisks disks;
    const std::string task = dir.File("room.uft");
    {
        ActiveSplitter s;
        Recorder r;
        Configure(s, "room", aftTarnwolde);
        s.SpanDisks = true;
        r.onDisk = [&](int32_t disk) { disks.freeBytes = disk == 3 ? 100 : 1ULL << 40; };
        r.cancelAtNotEnough = true;
        r.saveTo = task;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
        EXPECT_EQ(r.Named("NotEnough").size(), 1u);
        EXPECT_EQ(FilesIn(s.DestinationFolder()), (Names{"movie.001", "movie.002"}));
    }
    // Resumed, the task asks for piece 3's disk again, then for each later one.
    disks.freeBytes = 1ULL << 40;
    ActiveSplitter s;
    Recorder r;
    s.SegmentSize = 4096;
    s.SetListener(&r);
    s.SetResumeInfo(task);
    EXPECT_TRUE(s.SpanDisks);
    ASSERT_EQ(s.Split(), 1);
    EXPECT_EQ(r.Named("Disk"),
              (std::vector<SplitEvent>{{"Disk", 3}, {"Disk", 4}, {"Disk", 5}, {"Disk", 6}}));
    const auto pieces = ReadSeries(s, 1, s.FragsNeeded());
    ASSERT_EQ(pieces.size(), reference.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_TRUE(pieces[i].bytes == reference[i]) << i + 1;
}

TEST_F(SplitIntegrityTest, AResumedSpanningTaskInsideAPieceAsksForThatDiskOnceMore) {
    ScriptedPrompter p;
    FakeDisks disks;
    const std::string task = dir.File("inside.uft"), again = dir.File("again.uft");
    {
        ActiveSplitter s;
        Recorder r;
        Configure(s, "inside", aftRaw);
        s.SpanDisks = true;
        r.cancelAtInterval = 10;  // inside piece 2
        r.saveTo = task;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
    }
    // Cancelled at that request, the same task is saved again; under another name, it
    // replaces the one resumed.
    const std::string saved = ReadAll(task);
    ActiveSplitter s;
    Recorder r;
    s.SegmentSize = 4096;
    r.cancelAtDisk = 2;
    r.saveTo = again;
    s.SetListener(&r);
    s.SetResumeInfo(task);
    ASSERT_EQ(s.Split(), -1);
    EXPECT_EQ(r.Named("Disk"), (std::vector<SplitEvent>{{"Disk", 2}}));
    EXPECT_TRUE(r.Named("Interval").empty());
    EXPECT_TRUE(ReadAll(again) == saved);
    EXPECT_FALSE(std::filesystem::exists(task));
}

// Saved at a disk request, the task starts the requested piece afresh on the disk put in when
// it is resumed: a file of the user's under that piece's name is the user's, not the task's.
TEST_F(SplitIntegrityTest, ASpanningTaskSavedAtADiskRequestAsksBeforeReplacingThePieceItStarts) {
    ScriptedPrompter p;
    FakeDisks disks;
    const std::string task = dir.File("request.uft");
    {
        ActiveSplitter s;
        Recorder r;
        Configure(s, "request", aftRaw);
        s.SpanDisks = true;
        r.cancelAtDisk = 2;
        r.saveTo = task;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
    }
    const std::string mine = dir.Write("request/movie.002", "the user's own file");
    p.Answer(Answer::No);
    ActiveSplitter s;
    Recorder r;
    s.SegmentSize = 4096;
    s.SetListener(&r);
    s.SetResumeInfo(task);
    EXPECT_EQ(s.Split(), 1);
    EXPECT_FALSE(s.LastSplitCompleted());
    EXPECT_EQ(r.Named("Disk"), (std::vector<SplitEvent>{{"Disk", 2}}));
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Files already exist");
    EXPECT_EQ(p.boxes[0].text, mine + " already exists. Replace it with a fragment of this split?");
    EXPECT_EQ(ReadAll(mine), "the user's own file");
    EXPECT_TRUE(std::filesystem::exists(task));
}

// Stopped inside a piece, a spanning task continues that piece on the disk put in at the
// request: only when it is that piece. A file of the user's under its name (another disk, or
// a piece of another split) is neither added to nor cut back, and the task stays; the very
// piece, with the right disk in, is continued as before.
TEST_F(SplitIntegrityTest, AResumedSpanningTaskContinuesOnlyThePieceItBegan) {
    FakeDisks disks;
    for (const int32_t format : {aftRaw, aftTarnwolde}) {
        SCOPED_TRACE(format);
        const std::string folder = format == aftRaw ? "span_raw" : "span_own";
        const std::string task = dir.File(folder + ".uft");
        {
            ScriptedPrompter p;
            ActiveSplitter s;
            Recorder r;
            Configure(s, folder, format);
            s.SpanDisks = true;
            r.cancelAtInterval = format == aftRaw ? 10 : 7;  // inside piece 2
            r.saveTo = task;
            s.SetListener(&r);
            ASSERT_EQ(s.Split(), -1);
        }
        const std::string piece = Piece(folder, 2);
        const std::string begun = ReadAll(piece);
        for (const size_t length : {begun.size(), begun.size() + 7, size_t{5}}) {
            SCOPED_TRACE(length);
            const size_t kept = std::min(length, begun.size());
            std::string mine = begun.substr(0, kept);
            mine[kept - 1] = static_cast<char>(mine[kept - 1] ^ 0x55);
            mine.resize(length, 'u');
            dir.Write(folder + "/movie.002", mine);
            ScriptedPrompter p;
            p.Answer(Answer::OK);
            ActiveSplitter s;
            Recorder r;
            s.SegmentSize = 4096;
            s.SetListener(&r);
            s.SetResumeInfo(task);
            EXPECT_EQ(s.Split(), 1);
            EXPECT_FALSE(s.LastSplitCompleted());
            EXPECT_TRUE(ReadAll(piece) == mine);
            ASSERT_EQ(p.boxes.size(), 1u);
            EXPECT_NE(p.boxes[0].text.find(piece), std::string::npos) << p.boxes[0].text;
            EXPECT_TRUE(std::filesystem::exists(task));
        }
        dir.Write(folder + "/movie.002", begun);
        ScriptedPrompter p;
        ActiveSplitter s;
        Recorder r;
        s.SegmentSize = 4096;
        s.SetListener(&r);
        s.SetResumeInfo(task);
        ASSERT_EQ(s.Split(), 1);
        EXPECT_TRUE(s.LastSplitCompleted());
        ActiveSplitter whole;
        Configure(whole, folder + "_whole", format);
        {
            ScriptedPrompter q;
            ASSERT_EQ(whole.Split(), 1);
        }
        for (int n = 1; n <= whole.FragsNeeded(); ++n)
            EXPECT_TRUE(ReadAll(Piece(folder, n)) == ReadAll(Piece(folder + "_whole", n))) << n;
    }
}

// Pieces go to disks one by one, and the names are looked at once, on the first disk: a file of
// the user's under a later piece's name on a later disk is asked about before it is replaced,
// also when the user agreed to replace a file of that name on the first disk. No stops the
// split with the user's file as it was and the pieces written before it on their disks.
TEST_F(SplitIntegrityTest, AFileUnderAPieceNameOnALaterDiskIsReplacedOnlyAfterAYes) {
    struct Case {
        const char* what;
        bool onFirstDisk;  // disk 1 holds a file under piece 2's name too, agreed to be replaced
        Answer answer;
    } cases[] = {
        {"second disk, No", false, Answer::No},
        {"second disk, Yes", false, Answer::Yes},
        {"agreed on the first disk, No", true, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        FakeDisks disks;
        ActiveSplitter s;
        Recorder r;
        Configure(s, c.what, aftRaw);
        s.SpanDisks = true;
        const std::string drive = dir.File(c.what);
        const std::string mine = Piece(c.what, 2);
        if (c.onFirstDisk) dir.Write(std::string(c.what) + "/movie.002", "left over");
        // A disk taken out keeps its files in a folder of its own; disk 2 holds the user's file.
        r.onDisk = [&](int32_t disk) {
            if (disk == 1) return;
            std::filesystem::rename(drive, drive + " disk " + std::to_string(disk - 1));
            std::filesystem::create_directory(drive);
            if (disk == 2) dir.Write(std::string(c.what) + "/movie.002", "the user's own file");
        };
        s.SetListener(&r);
        if (c.onFirstDisk) p.Answer(Answer::Yes);
        p.Answer(c.answer);
        EXPECT_EQ(s.Split(), 1);
        EXPECT_EQ(s.LastSplitCompleted(), c.answer == Answer::Yes);
        ASSERT_EQ(p.boxes.size(), c.onFirstDisk ? 2u : 1u);
        const testing::RecordedBox& box = p.boxes.back();
        EXPECT_EQ(box.title, "Files already exist");
        EXPECT_EQ(box.style, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
        EXPECT_EQ(box.text, mine + " already exists. Replace it with a fragment of this split?");
        EXPECT_TRUE(ReadAll(drive + " disk 1/movie.001") == sourceBytes.substr(0, 30000));
        if (c.answer == Answer::No) {
            EXPECT_EQ(FilesIn(drive), (Names{"movie.002"}));
            EXPECT_EQ(ReadAll(mine), "the user's own file");
            continue;
        }
        std::string joined = ReadAll(drive + " disk 1/movie.001");
        for (int n = 2; n <= 4; ++n)
            joined += ReadAll(n == 4 ? Piece(c.what, 4)
                                     : drive + " disk " + std::to_string(n) + "/movie.00" +
                                           std::to_string(n));
        EXPECT_TRUE(joined == sourceBytes);
    }
}

// A piece begun again on a new disk after a write problem: a file of the user's under its name
// there is asked about, and No leaves it as it was; it is not the piece begun on the old disk.
TEST_F(SplitIntegrityTest, APieceBegunAgainOnANewDiskKeepsAFileThereAfterANo) {
    ScriptedPrompter p;
    p.Answer(Answer::Cancel).Answer(Answer::No).Answer(Answer::No);
    FakeDisks disks;
    ActiveSplitter s;
    Recorder r;
    Configure(s, "respan", aftRaw);
    s.SpanDisks = true;
    const std::string drive = dir.File("respan");
    std::optional<FaultyIo> failing;
    failing.emplace(FaultyIo::Kind::Write, Piece("respan", 1), 5000);
    r.onDisk = [&](int32_t) {
        if (r.Named("Disk").size() != 2) return;
        failing.reset();
        std::filesystem::rename(drive, drive + " faulty");
        std::filesystem::create_directory(drive);
        dir.Write("respan/movie.001", "the user's own file");
    };
    s.SetListener(&r);
    EXPECT_EQ(s.Split(), 1);
    EXPECT_FALSE(s.LastSplitCompleted());
    ASSERT_EQ(p.boxes.size(), 3u);
    EXPECT_EQ(p.boxes[0].title, "Problem writing data");
    EXPECT_EQ(p.boxes[2].title, "Files already exist");
    EXPECT_EQ(ReadAll(Piece("respan", 1)), "the user's own file");
}

}  // namespace
}  // namespace kb
