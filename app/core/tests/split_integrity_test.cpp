// Splits that stop part way or end beside files of an earlier split: no incomplete piece is
// left to pass for a whole one, and a file a join would take in is pointed out.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "app/core/active_splitter.h"
#include "app/core/kb_error.h"
#include "app/core/testing/faulty_io.h"
#include "app/core/testing/row_name.h"
#include "app/core/testing/scripted_prompter.h"
#include "split_fixtures.h"

namespace kb {
namespace {

using testing::FaultyIo;
using testing::FilesIn;
using testing::Names;
using testing::ReadAll;
using testing::ReadSeries;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::SplitIntegrityTest;
using testing::ZlibCrc;

// One parameterized case: a write fault on piece `piece` between bytes `from` and `to`, given to
// FaultyIo with `passes`, and the file names `left` after the stop is confirmed, sorted as FilesIn
// returns them.
struct WriteFailureCase {
    const char* what;
    int32_t format;
    int piece;
    int64_t from, to;
    int passes;
    Names left;
};

// gtest prints each row by its `what` rather than by its raw bytes.
void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.what; }

// Only pieces finished before the fault may stay. A bare piece 2 failing from byte 5000 leaves
// movie.001. A fault in piece 1's own header leaves no file. A fault in piece 2's record leaves
// movie.001.
const WriteFailureCase kWriteFailureCases[] = {
    {"bare piece, disk full in its data", aftRaw, 2, 5000, INT64_MAX, 0, {"movie.001"}},
    {"own header of piece 1", aftTarnwolde, 1, 10, 11, 0, {}},
    {"own record of piece 2", aftTarnwolde, 2, 5, 6, 1, {"movie.001"}},
};

class AWriteFailureConfirmedAsAStop : public SplitIntegrityTest,
                                      public ::testing::WithParamInterface<WriteFailureCase> {};

// The script answers Cancel to "Problem writing data" and Yes to the confirmation that follows.
// Split still returns 1 for such a confirmed stop.
TEST_P(AWriteFailureConfirmedAsAStop, RemovesTheUnfinishedPiece) {
    const WriteFailureCase& c = GetParam();
    ScriptedPrompter p;
    p.Answer(Answer::Cancel).Answer(Answer::Yes);
    ActiveSplitter s;
    Configure(s, c.what, c.format);
    {
        // The fault lives only in this scope, so the listing and ReadSeries below read the pieces
        // without it.
        FaultyIo full(FaultyIo::Kind::Write, Piece(c.what, c.piece), c.from, c.to, c.passes);
        EXPECT_EQ(s.Split(), 1);
        EXPECT_GE(FaultyIo::Failures(), 1);
    }
    EXPECT_EQ(FilesIn(dir.File(c.what)), c.left);
    ASSERT_EQ(p.boxes.size(), 2u);
    EXPECT_EQ(p.boxes[0].title, "Problem writing data");
    // Bare pieces carry no record, so only the file names can be checked for them.
    if (c.format != aftTarnwolde) return;
    // Every piece that stayed must carry the CRC of its own data, so none is a half-written piece
    // passing as whole. With `left` empty, no piece is read.
    for (const auto& piece : ReadSeries(s, 1, static_cast<int32_t>(c.left.size())))
        EXPECT_EQ(piece.record.crc, ZlibCrc(piece.data));
}

INSTANTIATE_TEST_SUITE_P(SplitIntegrityTest, AWriteFailureConfirmedAsAStop,
                         ::testing::ValuesIn(kWriteFailureCases), testing::RowNamed());

// The cancel at the tenth chunk falls inside piece 2 (piece 1 takes eight chunks of 4096 for 30000
// bytes). Every write of the task file fails from byte 0, so the save throws KbError after one
// "Fatal error" box, and the piece in progress is still removed.
TEST_F(SplitIntegrityTest, ATaskFileThatCannotBeWrittenIsFatalAndTheUnfinishedPieceGoes) {
    ScriptedPrompter p;
    p.Answer(Answer::OK);
    ActiveSplitter s;
    Recorder r;
    Configure(s, "task", aftRaw);
    r.cancelAtInterval = 10;  // inside piece 2
    r.saveTo = dir.File("task.uft");
    s.SetListener(&r);
    FaultyIo full(FaultyIo::Kind::Write, r.saveTo, 0);
    EXPECT_THROW(s.Split(), KbError);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Fatal error");
    EXPECT_EQ(FilesIn(dir.File("task")), Names{"movie.001"});
}

// Each case sets where source reads start failing, then the bytes the failing 4096-byte read gets
// and that read's offset. Piece 3's chunks start at 39884, 43980 and 48076. A failure from 50000
// gives 50000-48076=1924 bytes at 48076. A failure from 48076 gives 0 there. A failure from 44080
// gives 100 at 43980.
TEST_F(SplitIntegrityTest, AReadErrorInMidStreamStopsAndRemovesTheIncompletePiece) {
    // Own format, H = 92: piece 3's data starts at source byte 39884, in chunks of 4096.
    struct Case {
        int64_t failFrom;
        int32_t got;
        int64_t at;
    } cases[] = {{50000, 1924, 48076}, {48076, 0, 48076}, {43980 + 100, 100, 43980}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failFrom);
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        ActiveSplitter s;
        Configure(s, "read" + std::to_string(c.failFrom), aftTarnwolde);
        {
            FaultyIo failing(FaultyIo::Kind::Read, source, c.failFrom);
            EXPECT_EQ(s.Split(), 1);
        }
        const std::string third = testing::PieceName(s, 3);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Problem reading data");
        EXPECT_EQ(p.boxes[0].text,
                  "Unable to read all of " + source + " (" + std::to_string(c.got) +
                      " of 4096 bytes at offset " + std::to_string(c.at) +
                      "). The file may have been changed, truncated or become unreadable since "
                      "the split was set up. The split has been stopped and the incomplete "
                      "fragment " +
                      third + " removed.");
        // Pieces 1 and 2 were complete before the failing read, and piece 3 was deleted as the box
        // says.
        EXPECT_EQ(FilesIn(s.DestinationFolder()), (Names{"movie.001", "movie.002"}));
    }
}

// `warned` means the split is expected to show exactly one box about a leftover piece.
struct LeftPieceCase {
    const char* what;
    int32_t format;
    bool range;  // pieces 1 and 2 only
    bool warned;
};

void PrintTo(const LeftPieceCase& c, std::ostream* out) { *out << c.what; }

// Only a bare split that writes the last piece warns. A range ending at piece 2 doesn't, and
// neither does the own format.
const LeftPieceCase kLeftPieceCases[] = {
    {"bare", aftRaw, false, true},
    {"bare, range short of the last piece", aftRaw, true, false},
    {"own format, which counts its pieces", aftTarnwolde, false, false},
};

class APieceLeftFromAnEarlierSplit : public SplitIntegrityTest,
                                     public ::testing::WithParamInterface<LeftPieceCase> {};

TEST_P(APieceLeftFromAnEarlierSplit, AfterTheLastIsPointedOut) {
    const LeftPieceCase& c = GetParam();
    ScriptedPrompter p;
    if (c.warned) p.Answer(Answer::OK);
    ActiveSplitter s;
    Configure(s, c.what, c.format);
    // Two leftovers are planted past the series, at count+1 and count+2. The box may name only
    // count+1, the name a join would look for next (movie.005 for four bare pieces).
    const int32_t count = s.FragsNeeded();
    const std::string stale =
        dir.Write(std::string(c.what) + "/movie.00" + std::to_string(count + 1), "old");
    dir.Write(std::string(c.what) + "/movie.00" + std::to_string(count + 2), "older");
    if (c.range) {
        s.FragUseRange = true;
        s.FragFirst = 1;
        s.FragLast = 2;
    }
    // The warning never fails the split or deletes anything; the stale file keeps its bytes.
    EXPECT_EQ(s.Split(), 1);
    EXPECT_EQ(ReadAll(stale), "old");  // never deleted unasked
    ASSERT_EQ(p.boxes.size(), c.warned ? 1u : 0u);
    if (!c.warned) return;
    EXPECT_EQ(p.boxes[0].title, "Fragment left from an earlier split");
    EXPECT_EQ(p.boxes[0].style, mb::OKOnly | mb::Exclamation);
    EXPECT_EQ(p.boxes[0].text,
              "The destination folder also holds " + stale +
                  ", which is named as the next fragment of this series but is not part of "
                  "it (it may be left from an earlier split). Assembling the series would "
                  "take it in: please move or delete it before the fragments are assembled.");
}

INSTANTIATE_TEST_SUITE_P(SplitIntegrityTest, APieceLeftFromAnEarlierSplit,
                         ::testing::ValuesIn(kLeftPieceCases), testing::RowNamed());

// Each case gives the planted piece numbers, a range end, whether consent was preset, whether a
// box is expected and the scripted answer. Four bare pieces of 30000 are written.
TEST_F(SplitIntegrityTest, FilesUnderThePieceNamesAreReplacedOnlyAfterOneYes) {
    // Four bare pieces; "old" files stand under some of their names (or beyond the range).
    struct Case {
        const char* what;
        std::vector<int> planted;
        int32_t last;  // of the range 1..last, 0 for the whole series
        bool agreed;   // the caller has already asked
        bool asked;
        Answer answer;
    } cases[] = {
        {"two pieces' names, No", {2, 4}, 0, false, true, Answer::No},
        {"two pieces' names, Yes", {2, 4}, 0, false, true, Answer::Yes},
        {"a link under one name, No", {}, 0, false, true, Answer::No},
        {"a name beyond the range", {4}, 3, false, false, Answer::OK},
        {"already agreed", {1}, 0, true, false, Answer::OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        if (c.asked) p.Answer(c.answer);
        ActiveSplitter s;
        Configure(s, c.what, aftRaw);
        for (int n : c.planted)
            dir.Write(std::string(c.what) + "/movie.00" + std::to_string(n), "old");
        // With nothing planted, a link to a missing file stands under piece 3's name. A name that
        // resolves to nothing must still count as an existing file.
        std::string named = c.planted.empty() ? Piece(c.what, 3) : Piece(c.what, c.planted[0]);
        if (c.planted.empty()) std::filesystem::create_symlink(dir.File("nowhere"), named);
        // Piece 4 lies outside the range 1..3, so its planted file draws no question.
        if (c.last) {
            s.FragUseRange = true;
            s.FragFirst = 1;
            s.FragLast = c.last;
        }
        // A preset ReplaceExistingPieces stands for a question the caller has already asked. The
        // split asks nothing and empties the list afterwards, as in every case.
        if (c.agreed) s.ReplaceExistingPieces = {Piece(c.what, 1)};
        EXPECT_EQ(s.Split(), 1);
        EXPECT_TRUE(s.ReplaceExistingPieces.empty());
        // Pieces are written when no question was due or it was answered Yes. A No stops before
        // any piece, and LastSplitCompleted reports false.
        const bool written = !c.asked || c.answer == Answer::Yes;
        EXPECT_EQ(s.LastSplitCompleted(), written);
        ASSERT_EQ(p.boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(p.boxes[0].title, "Files already exist");
            EXPECT_EQ(p.boxes[0].style, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
            // Two names are listed in one box, separated by \r, with the folder named once. A
            // single file is named by its full path.
            EXPECT_EQ(p.boxes[0].text,
                      c.planted.size() == 2
                          ? "2 files named like the fragments of this split already exist in " +
                                dir.File(c.what) +
                                ":\rmovie.002\rmovie.004\r\rReplace them "
                                "with the new fragments?"
                          : named + " already exists. Replace it with a fragment of this split?");
        }
        if (written) {
            // Writing piece 1 means it holds the first 30000 source bytes.
            EXPECT_TRUE(ReadAll(Piece(c.what, 1)) == sourceBytes.substr(0, 30000));
            continue;
        }
        // Nothing was written, and the files there are as they were.
        EXPECT_EQ(FilesIn(dir.File(c.what)).size(), std::max<size_t>(c.planted.size(), 1));
        for (int n : c.planted) EXPECT_EQ(ReadAll(Piece(c.what, n)), "old");
        // In the link case the link itself must still be there, not replaced by a piece.
        EXPECT_TRUE(std::filesystem::is_symlink(named) || !c.planted.empty());
    }
}

}  // namespace
}  // namespace kb
