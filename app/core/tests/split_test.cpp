/*
 * Drives ActiveSplitter end to end against real files in a temporary folder: each test writes a
 * random source, configures a splitter through the fixture's SetUp, calls Split, then reads the
 * pieces back with ReadSeries to compare data, records and CRCs with the source. A
 * ScriptedPrompter stands in for message boxes, answering them in the order they were scripted and
 * keeping each box it was shown. A Recorder listens for start, progress, disk and removal events,
 * and can cancel or react at a chosen point. FakeDisks sets the free space the splitter sees, and
 * process file-size limits force write failures. After every test, TearDown checks that neither
 * slot 1 nor slot 2 was left open.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "app/core/active_splitter.h"
#include "app/core/kb_error.h"
#include "app/core/testing/fake_disks.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/testing/test_bytes.h"
#include "split_fixtures.h"

namespace kb {
namespace {

using testing::FakeDisks;
using testing::FilesIn;
using testing::ReadAll;
using testing::ReadSeries;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::SlotOpen;
using testing::SplitEvent;
using testing::Str;
using testing::TempFolder;
using testing::ZlibCrc;

// Holds one temporary folder per test, which contains both the source and every destination folder
// the test creates.
class SplitTest : public ::testing::Test {
protected:
    TempFolder dir;
    // Path of the source file; sourceBytes holds its full content, which the tests compare against
    // the joined pieces.
    std::string source;
    std::string sourceBytes;

    // A fixed default seed makes the same length give the same bytes in every run; each call
    // rewrites movie.avi with new content.
    void MakeSource(size_t length, uint32_t seed = 7) {
        sourceBytes = Str(testing::RandomBytes(length, seed));
        source = dir.Write("movie.avi", sourceBytes);
    }
    // A splitter over the source, writing into dir/<folder>.
    void SetUp(ActiveSplitter& s, const std::string& folder, int32_t format, int64_t size,
               int64_t firstSize, int32_t segment) {
        // The splitter does not make its destination, as the missing-folder test shows, so the
        // folder must exist before Split.
        std::filesystem::create_directories(dir.File(folder));
        s.SetFileFormat(format);
        s.SetBigFile(source);
        s.FilenameToStore = "movie.avi";
        s.SetDestinationFolder(dir.File(folder));
        s.SetFragmentSize(size);
        // A firstSize of 0 leaves the first-piece size unset.
        if (firstSize) s.SetFragmentSizeAtStart(firstSize);
        s.SegmentSize = segment;
    }
    // Runs after every test, including those whose Split threw, so a slot left open on any exit
    // path fails the test.
    void TearDown() override {
        EXPECT_FALSE(SlotOpen(1));
        EXPECT_FALSE(SlotOpen(2));
    }
};

// Gives the source length, piece size, first-piece size (0 for unset), chunk size and expected
// piece count for one split.
struct RoundTrip {
    const char* what;
    int32_t format;
    size_t length;
    int64_t size, firstSize;
    int32_t segment;
    int32_t expectedPieces;
};

TEST_F(SplitTest, EverySourceByteLandsOnceInOrderWithRightRecords) {
    // Piece counts: own-format piece 1 gives up 92 header bytes and 12 record bytes (20000 − 104 =
    // 19896 data bytes), so 100000 bytes need 6 pieces. Bare pieces are pure data: 100000 / 20000
    // gives exactly 5, 10240 + 4 × 20000 leaves 9760 for a sixth, and 100001 leaves 1 byte.
    const RoundTrip cases[] = {
        {"own format", aftTarnwolde, 100000, 20000, 0, 4096, 6},
        {"own format, first piece larger", aftTarnwolde, 100000, 20000, 45000, 4096, 4},
        {"own format, segment larger than a piece", aftTarnwolde, 100000, 20000, 0, 65536, 6},
        {"own format, fits in piece 1", aftTarnwolde, 5000, 20000, 0, 4096, 1},
        {"own format, empty source", aftTarnwolde, 0, 20000, 0, 4096, 1},
        {"bare", aftRaw, 100000, 20000, 0, 3000, 5},
        {"bare, first piece smaller", aftRaw, 100000, 20000, 10240, 4096, 6},
        {"bare, segment larger than a piece", aftRaw, 100001, 20000, 0, 1 << 20, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSource(c.length);
        ScriptedPrompter p;
        ActiveSplitter s;
        Recorder r;
        // The case text also names the destination folder, so each case writes into a folder of
        // its own.
        SetUp(s, c.what, c.format, c.size, c.firstSize, c.segment);
        s.SetListener(&r);
        // Split returns 1 here and also after the cancelled and refused splits later in this file,
        // so success is judged by the files written.
        ASSERT_EQ(s.Split(), 1);
        const int32_t n = s.FragsNeeded();
        ASSERT_EQ(n, c.expectedPieces);
        EXPECT_EQ(FilesIn(s.DestinationFolder()).size(), static_cast<size_t>(n));
        // Without a range, FragFirst and FragLast come out as the whole series, 1 to n.
        EXPECT_EQ(s.FragFirst, 1);
        EXPECT_EQ(s.FragLast, n);

        Format4Header h;
        auto pieces = ReadSeries(s, 1, n, &h);
        std::string joined;
        for (int32_t i = 0; i < n; ++i) {
            const auto& piece = pieces[static_cast<size_t>(i)];
            joined += piece.data;
            // Only piece 1 is bounded by the first-piece size.
            const int64_t limit = i == 0 ? s.FragmentSizeAtStart() : s.FragmentSize();
            // Every piece except the last fills its size exactly, header and record included; the
            // last may be shorter.
            if (i + 1 < n) EXPECT_EQ(static_cast<int64_t>(piece.bytes.size()), limit) << i + 1;
            else EXPECT_LE(static_cast<int64_t>(piece.bytes.size()), limit);
            if (c.format == aftTarnwolde) {
                EXPECT_EQ(piece.record.pieceNumber, i + 1);
                EXPECT_EQ(piece.record.pieceCount, n);
                EXPECT_EQ(piece.record.crc, ZlibCrc(piece.data)) << i + 1;
            }
        }
        // EXPECT_TRUE keeps a mismatch from printing both buffers, which can be 100000 bytes each.
        EXPECT_TRUE(joined == sourceBytes);
        if (c.format == aftTarnwolde) {
            EXPECT_EQ(h.pieceCount, n);
            EXPECT_EQ(h.storedName, "movie.avi");
            EXPECT_EQ(h.namingTemplate, "%f.%N");
            EXPECT_EQ(h.sourceLength, static_cast<int64_t>(c.length));
            if (n == 1) {  // H + 12 + L
                // 92 header bytes are 78 + 9 + 5, where the last two match the lengths of
                // "movie.avi" and "%f.%N". For the 5000-byte case this gives 5104 bytes.
                EXPECT_EQ(pieces[0].bytes.size(), 78 + 9 + 5 + 12 + c.length);
            }
        }
        // The first event is always SplitStart with 100, whatever the case.
        EXPECT_EQ(r.events.front(), (SplitEvent{"SplitStart", 100}));
        auto intervals = r.Named("Interval");
        // An empty source raises no Interval, so only non-empty sources must end at 100 and 100.
        if (c.length > 0) {
            ASSERT_FALSE(intervals.empty());
            EXPECT_EQ(intervals.back(), (SplitEvent{"Interval", 100, 100}));
        }
        // The prompter's DoEvents runs at least once for each Interval raised.
        EXPECT_GE(p.doEventsCount, static_cast<int>(intervals.size()));
    }
}

TEST_F(SplitTest, AnEmptyPieceRecordsTheCrcOfNoDataEvenAfterAnotherSplit) {
    MakeSource(50000);
    ScriptedPrompter p;
    {
        ActiveSplitter s;
        SetUp(s, "first", aftTarnwolde, 20000, 0, 4096);
        ASSERT_EQ(s.Split(), 1);  // leaves a non-zero running CRC behind
    }
    // The second split uses a fresh splitter on a zero-byte source in the same fixture.
    sourceBytes.clear();
    source = dir.Write("movie.avi", "");
    ActiveSplitter s;
    SetUp(s, "empty", aftTarnwolde, 20000, 0, 4096);
    ASSERT_EQ(s.Split(), 1);
    auto pieces = ReadSeries(s, 1, 1);
    // CRC-32 of no bytes is 0, so any value carried over from the first split would show here.
    EXPECT_EQ(pieces[0].record.crc, 0u);
    EXPECT_EQ(pieces[0].data, "");
}

TEST_F(SplitTest, ARangeCarriesTheWholeCountAndEndsAtItsShareOfTheProgress) {
    MakeSource(100000);
    ScriptedPrompter p;
    ActiveSplitter s;
    Recorder r;
    SetUp(s, "range", aftTarnwolde, 20000, 0, 4096);
    // FragsNeeded is known before Split, from the source length and the sizes alone.
    ASSERT_EQ(s.FragsNeeded(), 6);
    s.FragUseRange = true;
    s.FragFirst = 3;
    s.FragLast = 4;
    s.SetListener(&r);
    ASSERT_EQ(s.Split(), 1);
    // Only the range's pieces are written, still numbered by their place in the whole series.
    EXPECT_EQ(FilesIn(s.DestinationFolder()), (std::vector<std::string>{"movie.003", "movie.004"}));
    auto pieces = ReadSeries(s, 3, 4);
    // Piece 1 holds da data bytes and piece 2 holds d, so piece 3's data starts at da + d and
    // pieces 3 and 4 cover 2d bytes.
    const int64_t d = s.FragmentDataSize(), da = s.FragmentDataSizeAtStart();
    EXPECT_TRUE(pieces[0].data + pieces[1].data ==
                sourceBytes.substr(static_cast<size_t>(da + d), static_cast<size_t>(2 * d)));
    for (const auto& piece : pieces) {
        // Records of a range still state the whole series' count of 6.
        EXPECT_EQ(piece.record.pieceCount, 6);
        EXPECT_EQ(piece.record.crc, ZlibCrc(piece.data));
    }
    // After a range, the last Interval's first value stops at 50 while its second still reaches
    // 100.
    EXPECT_EQ(r.Named("Interval").back(), (SplitEvent{"Interval", 50, 100}));
}

TEST_F(SplitTest, PercentagesRoundHalvesToEven) {
    // One 10240-byte piece in chunks of 256 bytes: the first chunk is 2.5 %, the third 7.5 %.
    MakeSource(10240);
    ScriptedPrompter p;
    ActiveSplitter s;
    Recorder r;
    SetUp(s, "pct", aftRaw, 10240, 0, 256);
    s.SetListener(&r);
    ASSERT_EQ(s.Split(), 1);
    auto iv = r.Named("Interval");
    // 10240 / 256 = 40 chunks, and each chunk raises one Interval.
    ASSERT_EQ(iv.size(), 40u);
    // 256 / 10240 = 2.5 % rounds down to the even 2; 768 / 10240 = 7.5 % rounds up to the even 8.
    EXPECT_EQ(iv[0], (SplitEvent{"Interval", 2, 2}));
    EXPECT_EQ(iv[2], (SplitEvent{"Interval", 8, 8}));
}

TEST_F(SplitTest, CancelWithoutSavePathRemovesThePiecesWritten) {
    MakeSource(100000);
    ScriptedPrompter p;
    ActiveSplitter s;
    Recorder r;
    SetUp(s, "cancel", aftTarnwolde, 20000, 0, 4096);
    r.cancelAtInterval = 11;  // pieces hold 5 chunks: the first chunk of piece 3
    s.SetListener(&r);
    // Piece 1 holds 19896 data bytes, which is 4 × 4096 + 3512, so five chunks per piece.
    EXPECT_EQ(s.Split(), 1);
    EXPECT_TRUE(FilesIn(s.DestinationFolder()).empty());
    // The split ends with the removal, reporting files 0, 1 and 2, which are the two finished
    // pieces and the one being written.
    std::vector<SplitEvent> removal(r.events.end() - 4, r.events.end());
    EXPECT_EQ(removal, (std::vector<SplitEvent>{
                           {"RemoveStart", 5}, {"Removed", 0}, {"Removed", 1}, {"Removed", 2}}));

    // Spanning disks, the finished pieces are out of reach and stay; the unfinished one goes.
    FakeDisks disks;
    ActiveSplitter spanning;
    Recorder sr;
    // Bare 20000-byte pieces also take five chunks (4 × 4096 + 3616), so interval 11 is again
    // piece 3's first chunk.
    SetUp(spanning, "cancelspan", aftRaw, 20000, 0, 4096);
    spanning.SpanDisks = true;
    sr.cancelAtInterval = 11;
    spanning.SetListener(&sr);
    EXPECT_EQ(spanning.Split(), 1);
    EXPECT_EQ(FilesIn(spanning.DestinationFolder()),
              (std::vector<std::string>{"movie.001", "movie.002"}));
    // Spanning skips the removal step entirely, so no RemoveStart is raised.
    EXPECT_TRUE(sr.Named("RemoveStart").empty());
}

TEST_F(SplitTest, ACancelInThePieceLastChunkWaitsForTheNextCheck) {
    MakeSource(100000);
    ScriptedPrompter p;
    {
        // A segment larger than a piece: a cancel never stops the split before its end.
        ActiveSplitter s;
        Recorder r;
        // A 65536-byte segment is larger than any piece, so each piece is one chunk and its last.
        SetUp(s, "one-chunk", aftTarnwolde, 20000, 0, 65536);
        r.cancelAtInterval = 1;
        s.SetListener(&r);
        EXPECT_EQ(s.Split(), 1);
        EXPECT_EQ(FilesIn(s.DestinationFolder()).size(), 6u);
        EXPECT_EQ(r.Named("Interval").size(), 1u);  // no events once Cancel is set
    }
    {
        // Cancel in the last chunk of piece 1: piece 1 is finished, the stop comes inside piece 2.
        ActiveSplitter s;
        Recorder r;
        SetUp(s, "last-chunk", aftTarnwolde, 20000, 0, 4096);
        // Interval 5 is the fifth and last chunk of piece 1's 19896 data bytes.
        r.cancelAtInterval = 5;
        s.SetListener(&r);
        EXPECT_EQ(s.Split(), 1);
        EXPECT_TRUE(FilesIn(s.DestinationFolder()).empty());
        // Both piece 1 and the unfinished piece 2 are removed.
        EXPECT_EQ(r.Named("Removed").size(), 2u);
    }
}

TEST_F(SplitTest, AMissingSourceShowsItsBoxAndRaisesOnlyTheStart) {
    MakeSource(30000);
    ScriptedPrompter p;
    p.Answer(Answer::OK);
    ActiveSplitter s;
    Recorder r;
    SetUp(s, "missing", aftRaw, 20000, 0, 4096);
    // Removed after SetUp, so the splitter already took the source's path and length.
    std::filesystem::remove(source);
    s.SetListener(&r);
    EXPECT_EQ(s.Split(), 1);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to split - source file or temporary file not found");
    EXPECT_EQ(p.boxes[0].text,
              "Unable to split " + source +
                  ", it doesn't appear to exist! If you are resuming an unfinished "
                  "task, this could be a result of the temporary file being "
                  "removed since you saved the task.");
    EXPECT_EQ(p.boxes[0].style, mb::OKOnly | mb::Critical);
    // Only SplitStart is raised: the split stops before any chunk is read.
    EXPECT_EQ(r.events, (std::vector<SplitEvent>{{"SplitStart", 100}}));
}

TEST_F(SplitTest, ASourceThatShrankStopsWithoutAPieceClaimingMissingData) {
    MakeSource(100000);
    ScriptedPrompter p;
    p.Answer(Answer::OK);
    ActiveSplitter s;
    SetUp(s, "short", aftTarnwolde, 20000, 0, 4096);
    ASSERT_EQ(truncate(source.c_str(), 50000), 0);  // after BigFile took the length
    // Pieces 1 and 2 end below byte 40000, so piece 3's data runs past the 50000 bytes left.
    EXPECT_EQ(s.Split(), 1);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Problem reading data");
    EXPECT_NE(p.boxes[0].text.find(source), std::string::npos);
    // Pieces 1 and 2 are whole and true to their records; piece 3, which ran dry, is gone.
    EXPECT_EQ(FilesIn(s.DestinationFolder()), (std::vector<std::string>{"movie.001", "movie.002"}));
    // Each piece kept still matches its recorded CRC, so no kept piece claims data that was never
    // read.
    for (const auto& piece : ReadSeries(s, 1, 2)) EXPECT_EQ(piece.record.crc, ZlibCrc(piece.data));
}

TEST_F(SplitTest, APieceNamedLikeTheSourceNeverReplacesIt) {
    // A piece of an earlier series split again into its own folder: piece 1 (or 2) of the new
    // series has the source's own name, and creating it would empty the source.
    for (const char* name : {"movie.001", "movie.002"}) {
        SCOPED_TRACE(name);
        sourceBytes = Str(testing::RandomBytes(50000, 3));
        // The source lives in the destination folder itself, named like one of the pieces.
        source = dir.Write(std::string("same/") + name, sourceBytes);
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        ActiveSplitter s;
        s.SetFileFormat(aftRaw);
        s.SetBigFile(source);
        // Storing the source's own name makes piece 1 or piece 2 of the new series carry that same
        // name.
        s.FilenameToStore = name;
        s.SetDestinationFolder(dir.File("same"));
        s.SetFragmentSize(int64_t{20000});
        s.SegmentSize = 4096;
        EXPECT_EQ(s.Split(), 1);
        // The source is byte-for-byte unchanged, so it was never opened for writing.
        EXPECT_TRUE(ReadAll(source) == sourceBytes);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Unable to split");
        EXPECT_EQ(p.boxes[0].style, mb::OKOnly | mb::Critical);
        EXPECT_NE(p.boxes[0].text.find(source), std::string::npos);
        // Refused before the first piece: nothing else was written beside it.
        EXPECT_EQ(FilesIn(dir.File("same")), std::vector<std::string>{name});
        // Clears the folder so the next name starts from an empty folder.
        std::filesystem::remove_all(dir.File("same"));
    }
}

TEST_F(SplitTest, APieceThatCannotBeCreatedAsksAgainUntilTheStopIsConfirmed) {
    MakeSource(30000);
    ScriptedPrompter p;
    // Traced: Retry shows "Problem creating file" again, Cancel asks for confirmation, No returns
    // to the creation box, Cancel asks again, and Yes stops the split. That makes five boxes.
    p.Answer(Answer::Retry)
        .Answer(Answer::Cancel)
        .Answer(Answer::No)
        .Answer(Answer::Cancel)
        .Answer(Answer::Yes);
    ActiveSplitter s;
    SetUp(s, "dest", aftRaw, 20000, 0, 4096);
    // The destination is changed after SetUp to a folder that does not exist, so creating piece 1
    // fails on every attempt.
    s.SetDestinationFolder(dir.File("no/such/folder"));
    EXPECT_EQ(s.Split(), 1);
    ASSERT_EQ(p.boxes.size(), 5u);
    EXPECT_EQ(p.boxes[0].title, "Problem creating file");
    EXPECT_EQ(p.boxes[0].style, mb::RetryCancel | mb::Exclamation);
    EXPECT_EQ(p.boxes[0].text,
              "An error occurred while creating the fragment. If you are using removable disks, "
              "please ensure the disk is write-enabled. Also make sure you have permissions to "
              "access the destination folder.");
    EXPECT_EQ(p.boxes[2].title, "Please confirm");
    EXPECT_EQ(p.boxes[2].text,
              "Are you absolutely sure? This will cancel the entire split operation!");
    EXPECT_EQ(p.boxes[2].style, mb::YesNo | mb::Exclamation);
    EXPECT_EQ(p.boxes[3].title, "Problem creating file");
}

TEST_F(SplitTest, AnUnexpectedErrorShowsTheFatalBoxAndClosesTheSlots) {
    MakeSource(1000);
    ScriptedPrompter p;
    p.Answer(Answer::OK);
    ActiveSplitter s;
    SetUp(s, "fatal", aftTarnwolde, 10240, 0, 4096);
    // A count past 32767 pieces only shows when piece 1's header is written.
    ASSERT_EQ(truncate(source.c_str(), 400000000), 0);
    // SetBigFile runs again so the splitter takes the new 400000000-byte length: at under 10240
    // bytes per piece that is more than 39000 pieces.
    s.SetBigFile(source);
    // A range of piece 1 alone limits the work to the one header where the count overflows.
    s.FragUseRange = true;
    s.FragFirst = s.FragLast = 1;
    try {
        s.Split();
        ADD_FAILURE() << "no error";
    } catch (const KbError& e) {
        // The error still propagates out of Split after the fatal box is shown.
        EXPECT_EQ(e.Number(), err::Overflow);
    }
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Fatal error");
    EXPECT_EQ(
        p.boxes[0].text.rfind("A fatal error has occurred in function Split(), sector 6\n", 0), 0u)
        << p.boxes[0].text;
    // TearDown checks that both slots were closed.
}

// Raises the soft file-size limit to the hard one. The limit applies to the whole process, so each
// limited test lifts it again before others write.
void LiftFileSizeLimit() {
    rlimit l{};
    getrlimit(RLIMIT_FSIZE, &l);
    l.rlim_cur = l.rlim_max;
    setrlimit(RLIMIT_FSIZE, &l);
}

// Answers "Problem writing data" with Retry after lifting the file-size limit that made the
// write fail, so the retried chunk meets a piece that already holds part of it.
class LiftLimitOnWriteProblem : public testing::ScriptedPrompter {
public:
    // Records every box through the base class. Only the write problem lifts the limit and asks to
    // retry; any other box is answered OK.
    kb::Answer MsgBox(const std::string& text, int style, const std::string& title) override {
        testing::ScriptedPrompter::MsgBox(text, style, title);
        if (title != "Problem writing data") return kb::Answer::OK;
        LiftFileSizeLimit();
        return kb::Answer::Retry;
    }
};

TEST_F(SplitTest, ARetriedWriteRewritesItsChunkInPlace) {
    MakeSource(100000);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> reference;
    {
        ScriptedPrompter p;
        ActiveSplitter s;
        // A reference split with no limit: 30000-byte pieces give 4 pieces (29896 + 2 × 29988
        // leaves 10128).
        SetUp(s, "reference", aftTarnwolde, 30000, 0, 4096);
        ASSERT_EQ(s.Split(), 1);
        for (const auto& piece : ReadSeries(s, 1, 4)) reference.push_back(piece.bytes);
    }
    LiftLimitOnWriteProblem p;
    p.AllowUnexpected();
    ActiveSplitter s;
    SetUp(s, "faulty", aftTarnwolde, 30000, 0, 4096);
    // Piece 1's third chunk crosses the limit: part of it lands, then the write fails.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // 92 header bytes + 12 record bytes + 8192 for two chunks + 1000 gives 9296 bytes, so the
    // limit falls 1000 bytes into chunk three.
    limit.rlim_cur = 92 + 12 + 2 * 4096 + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(s.Split(), 1);
    // Lifted here too, in case the box never came and the limit was still in force.
    LiftFileSizeLimit();
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Problem writing data");
    EXPECT_EQ(p.boxes[0].style, mb::RetryCancel | mb::Exclamation);
    EXPECT_EQ(p.boxes[0].text,
              "An error occurred while writing part of the fragment. This could be due to a fault "
              "on the disk or incompatible media. If you are spanning across disks, selecting "
              "retry will allow you to try a different disk.");
    auto pieces = ReadSeries(s, 1, 4);
    // Equal to the reference byte for byte, so the retried chunk overwrote its own partial bytes
    // instead of following them.
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_TRUE(pieces[i].bytes == reference[i]) << i + 1;
}

TEST_F(SplitTest, AWriteProblemCancelledAndConfirmedStopsTheSplit) {
    MakeSource(100000);
    std::signal(SIGXFSZ, SIG_IGN);
    ScriptedPrompter p;
    // Traced: Cancel asks for confirmation, No leads back to the same chunk failing again, Cancel
    // asks again, and Yes stops the split.
    p.Answer(Answer::Cancel).Answer(Answer::No).Answer(Answer::Cancel).Answer(Answer::Yes);
    ActiveSplitter s;
    SetUp(s, "stop", aftRaw, 30000, 0, 4096);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Bare pieces have no header, so the first 4096-byte chunk fits under 5000 and the second
    // crosses the limit.
    limit.rlim_cur = 5000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(s.Split(), 1);
    LiftFileSizeLimit();
    ASSERT_EQ(p.boxes.size(), 4u);
    EXPECT_EQ(p.boxes[0].title, "Problem writing data");
    EXPECT_EQ(p.boxes[1].title, "Please confirm");
    EXPECT_EQ(p.boxes[2].title, "Problem writing data");  // No, not spanning: the same chunk again
}

TEST_F(SplitTest, SpanningAsksForEveryDiskAndWaitsForRoom) {
    MakeSource(100000);
    ScriptedPrompter p;
    FakeDisks disks;
    ActiveSplitter s;
    Recorder r;
    // 40000 + 30000 + 30000 = 100000 bytes, so three bare pieces on three disks.
    SetUp(s, "span", aftRaw, 30000, 40000, 8192);
    s.SpanDisks = true;
    // The first disk is not asked for, so Disk events start at 2.
    s.DontAskForFirstDisk = true;
    disks.freeBytes = 35000;  // room for a 30000-byte piece, not for the 40000-byte first one
    // Room grows to 40000 once NotEnough is raised, letting piece 1 go ahead on the same disk.
    r.onNotEnough = [&] { disks.freeBytes = 40000; };
    s.SetListener(&r);
    ASSERT_EQ(s.Split(), 1);
    std::vector<SplitEvent> asks;
    for (const auto& e : r.events)
        if (e.name == "Disk" || e.name == "NotEnough") asks.push_back(e);
    EXPECT_EQ(asks, (std::vector<SplitEvent>{{"NotEnough"}, {"Disk", 2}, {"Disk", 3}}));
    // Free space is asked of the destination folder.
    EXPECT_EQ(disks.freeQueries.front(), s.DestinationFolder());

    // Nobody listening means nobody can change the disk: too little room stops the split
    // before the piece instead of asking the disk forever.
    ActiveSplitter alone;
    SetUp(alone, "alone", aftRaw, 30000, 0, 8192);
    alone.SpanDisks = true;
    // 1000 free bytes cannot hold a 30000-byte piece, and with no listener nothing can raise the
    // amount.
    disks.freeBytes = 1000;
    EXPECT_EQ(alone.Split(), 1);
    EXPECT_TRUE(FilesIn(alone.DestinationFolder()).empty());
}

TEST_F(SplitTest, AWriteProblemWhileSpanningRewritesThePieceOnANewDisk) {
    MakeSource(100000);
    std::signal(SIGXFSZ, SIG_IGN);
    ScriptedPrompter p;
    // Cancel, then No to stopping: while spanning, No rewrites the piece on a new disk, which asks
    // for disk 1 again instead of repeating the chunk.
    p.Answer(Answer::Cancel).Answer(Answer::No);
    FakeDisks disks;
    ActiveSplitter s;
    Recorder r;
    SetUp(s, "respan", aftTarnwolde, 30000, 0, 4096);
    s.SpanDisks = true;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // 20000 bytes ends piece 1 partway through its 30000.
    limit.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    r.onDisk = [&](int32_t disk) {
        if (disk == 1 && r.Named("Disk").size() == 2) LiftFileSizeLimit();  // the new disk
    };
    s.SetListener(&r);
    ASSERT_EQ(s.Split(), 1);
    auto disksAsked = r.Named("Disk");
    ASSERT_GE(disksAsked.size(), 2u);
    EXPECT_EQ(disksAsked[0], (SplitEvent{"Disk", 1}));
    EXPECT_EQ(disksAsked[1], (SplitEvent{"Disk", 1}));
    std::string joined;
    // Every piece, including the rewritten piece 1, matches its CRC, and together they rebuild the
    // source.
    for (const auto& piece : ReadSeries(s, 1, s.FragsNeeded())) {
        EXPECT_EQ(piece.record.crc, ZlibCrc(piece.data));
        joined += piece.data;
    }
    EXPECT_TRUE(joined == sourceBytes);
}

TEST_F(SplitTest, ASegmentOfNoBytesIsRefused) {
    MakeSource(1000);
    ScriptedPrompter p;
    p.Answer(Answer::OK);
    ActiveSplitter s;
    // A segment size of 0 is passed.
    SetUp(s, "noseg", aftRaw, 20000, 0, 0);
    EXPECT_THROW(s.Split(), KbError);
    EXPECT_EQ(p.boxes.at(0).title, "Fatal error");
    // The refusal comes before any piece is created.
    EXPECT_TRUE(FilesIn(s.DestinationFolder()).empty());
}

// Without a number every piece would be written over the one before; with a "/" pieces would
// land outside the destination.
TEST_F(SplitTest, ATemplateWithoutAPieceNumberOrWithASlashIsRefusedBeforeAnythingIsWritten) {
    MakeSource(50000);
    int folder = 0;
    for (const char* tmpl :
         {"%f", "%f.%x", "%fn.%x", "part", "../escaped %n.frg", "sub/%f.%N", "/%n"}) {
        SCOPED_TRACE(tmpl);
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        ActiveSplitter s;
        // Each template gets a folder of its own, t1 to t7, so leftovers from one case cannot hide
        // another.
        SetUp(s, "t" + std::to_string(++folder), aftRaw, 20000, 0, 4096);
        s.FragNamingTemplate = tmpl;
        try {
            s.Split();
            ADD_FAILURE() << "split";
        } catch (const KbError& e) {
            EXPECT_EQ(e.Number(), err::InvalidArgument);
            EXPECT_TRUE(e.Description().starts_with("Invalid template")) << e.Description();
        }
        EXPECT_FALSE(s.LastSplitCompleted());
        EXPECT_EQ(p.boxes.at(0).title, "Fatal error");
        EXPECT_TRUE(FilesIn(s.DestinationFolder()).empty());
        // "escaped 1.frg" would land beside the destination folders, one level above them.
        EXPECT_FALSE(std::filesystem::exists(dir.File("escaped 1.frg")));
    }
}

// A legal 250-byte name whose 100th piece name passes the file system's 255 bytes: said before
// any piece is written, for the whole series and for a range that reaches that piece, never
// found at piece 100 in an endless "Problem creating file".
TEST_F(SplitTest, APieceNameLongerThanTheDestinationTakesIsRefusedBeforeAnythingIsWritten) {
    // 100 × 10240 + 1 bytes in bare 10240-byte pieces give 101 pieces, the last holding 1 byte.
    MakeSource(100 * 10240 + 1);
    // 246 + 4 = 250 bytes, a legal name.
    const std::string name = std::string(246, 'b') + ".txt";
    const struct Case {
        const char* what;
        int32_t first, last;  // 0: the whole series
        bool refused;
    } cases[] = {{"the whole series", 0, 0, true},
                 {"a range up to piece 100", 95, 100, true},
                 {"a range of short names", 1, 5, false}};
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        // Only refused cases show a box, which is answered OK.
        if (c.refused) p.Answer(Answer::OK);
        ActiveSplitter s;
        SetUp(s, "long" + std::to_string(++folder), aftRaw, 10240, 0, 4096);
        s.FilenameToStore = name;
        // A piece name is the 246 b's, " - ", the number and ".frg": 246 + 3 + 3 + 4 = 256 bytes
        // for pieces 100 and 101, and 255 or less for two-digit numbers.
        s.FragNamingTemplate = "%f - %n.frg";
        s.FragUseRange = c.first > 0;
        s.FragFirst = c.first;
        s.FragLast = c.last;
        ASSERT_EQ(s.FragsNeeded(), 101);
        s.Split();
        if (!c.refused) {
            EXPECT_TRUE(s.LastSplitCompleted());
            EXPECT_EQ(FilesIn(s.DestinationFolder()).size(), 5u);
            continue;
        }
        EXPECT_FALSE(s.LastSplitCompleted());
        EXPECT_TRUE(FilesIn(s.DestinationFolder()).empty());
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Name too long");
        // The message names the last piece asked for: 101 for the whole series, or the range's
        // end.
        const std::string last = std::to_string(c.first > 0 ? c.last : 101);
        EXPECT_EQ(p.boxes[0].text,
                  "The name of piece " + last + ", \"" + std::string(246, 'b') + " - " + last +
                      ".frg\", is 256 bytes "
                      "long, but the file system of " +
                      s.DestinationFolder() +
                      " takes names of at "
                      "most 255 bytes. Please choose a shorter naming template, or give the file a "
                      "shorter name.");
    }
}

// Writes into a piece whose folder is gone all succeed; the split must say it was not written.
TEST_F(SplitTest, APieceWhoseFolderWasRemovedIsReportedAsNotWritten) {
    MakeSource(50000);
    ScriptedPrompter p;
    ActiveSplitter s;
    SetUp(s, "gone", aftTarnwolde, 20000, 0, 4096);
    // The whole destination folder is deleted at the first DoEvents, while piece 1 is still open.
    p.OnDoEvents([&] { std::filesystem::remove_all(dir.File("gone")); });
    p.AllowUnexpected();
    s.Split();
    ASSERT_FALSE(p.boxes.empty());
    EXPECT_EQ(p.boxes[0].title, "Problem writing data");
    EXPECT_NE(p.boxes[0].text.find("/gone/movie.001 was removed"), std::string::npos)
        << p.boxes[0].text;
    // The removal is reported once, not once per chunk or per piece.
    EXPECT_EQ(p.boxes.size(), 1u);
}

}  // namespace
}  // namespace kb
