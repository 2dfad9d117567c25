// Stopped splits saved as tasks and resumed: the saved record, and what a resume finds of the
// pieces the task had begun.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <ostream>

#include "app/core/active_splitter.h"
#include "app/core/testing/fake_disks.h"
#include "app/core/testing/row_name.h"
#include "app/core/testing/scripted_prompter.h"
#include "split_fixtures.h"
#include "split_resume_fixture.h"

namespace kb {
namespace {

using testing::At;
using testing::FakeDisks;
using testing::FilesIn;
using testing::ReadAll;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::SplitTaskTest;

// Each format is cut at the same chunk, and the saved record and the resumed pieces are checked
// against a split that was never stopped.
TEST_F(SplitTaskTest, CancelInsideAPieceSavesARecordAndResumingGivesTheSamePieces) {
    for (int32_t format : {aftTarnwolde, aftRaw}) {
        SCOPED_TRACE(format);
        const auto reference = Uninterrupted(format);
        std::filesystem::remove_all(dir.File("whole"));
        ScriptedPrompter p;
        ActiveSplitter s;
        Recorder r;
        Configure(s, "cut", format);
        // With 8 chunks in piece 1, the tenth chunk is the second one in piece 2, so the record
        // below holds 2 × 4096 bytes of piece 2 already written.
        r.cancelAtInterval = 10;  // inside piece 2 (8 chunks a piece)
        const std::string task = dir.File("task" + std::to_string(format) + ".uft");
        r.saveTo = task;
        s.SetListener(&r);
        // A cancelled split whose task was saved returns -1.
        ASSERT_EQ(s.Split(), -1);

        // The record, byte for byte.
        const std::string b = ReadAll(task);
        const std::string dest = dir.File("cut") + "/";
        // The 74 fixed bytes already include the four 2-byte text lengths; only the characters are
        // added, 8 for "data.bin" and 5 for "%f.%N".
        ASSERT_EQ(b.size(), 74 + source.size() + dest.size() + 8 + 5);
        size_t at = 0;
        // After a 16-bit 1 and the format come two 64-bit sizes stored times 10000: here 30000 ×
        // 10000 for both the piece size and the first piece's size.
        EXPECT_EQ(At<int16_t>(b, at), 1);
        EXPECT_EQ(At<int32_t>(b, at += 2), format);
        EXPECT_EQ(At<int64_t>(b, at += 4), 300000000);
        EXPECT_EQ(At<int64_t>(b, at += 8), 300000000);
        at += 8;
        // Each text is a 16-bit length followed by its bytes, with no terminator.
        for (const std::string& text :
             {source, dest, std::string("data.bin"), std::string("%f.%N")}) {
            EXPECT_EQ(At<int16_t>(b, at), static_cast<int16_t>(text.size()));
            EXPECT_EQ(b.substr(at + 2, text.size()), text);
            at += 2 + text.size();
        }
        EXPECT_EQ(At<int32_t>(b, at), 2);
        EXPECT_EQ(At<int32_t>(b, at += 4), 77);
        EXPECT_EQ(b.substr(at += 4, 4), std::string("\0\0\x00\x10", 4));  // no spanning; 4096
        EXPECT_EQ(At<int32_t>(b, at += 4), 2);                            // piece
        // The range runs from 1 to 4 because the 100000-byte source fills four pieces.
        EXPECT_EQ(At<int32_t>(b, at += 4), 1);
        EXPECT_EQ(At<int32_t>(b, at += 4), 4);
        // Piece 1 in the own format carries 12 + 91 header bytes and later pieces carry 12, so in
        // the own format pos is 29897 + 8192 = 38089, stored as 380890000.
        const int64_t dataBefore = format == aftTarnwolde ? 30000 - 12 - 91 : 30000;
        const int64_t pos = dataBefore + 2 * 4096;
        EXPECT_EQ(At<int64_t>(b, at += 4), pos * 10000);
        const int64_t pieceData = format == aftTarnwolde ? 30000 - 12 : 30000;
        // The bytes still to write in piece 2 are (29988 - 8192) × 10000 in the own format, and
        // (30000 - 8192) × 10000 bare.
        EXPECT_EQ(At<int64_t>(b, at += 8), (pieceData - 2 * 4096) * 10000);
        const std::string partial =
            ReadAll(source).substr(static_cast<size_t>(dataBefore), 2 * 4096);
        // The CRC covers only the source bytes already written into piece 2.
        EXPECT_EQ(At<uint32_t>(b, at += 8), testing::ZlibCrc(partial));
        // Piece 1 is complete and piece 2 is begun; nothing more exists yet.
        EXPECT_EQ(FilesIn(dir.File("cut")).size(), 2u);

        EXPECT_EQ(Resume(task), 1);
        const auto resumed = Pieces("cut");
        ASSERT_EQ(resumed.size(), reference.size());
        for (size_t i = 0; i < resumed.size(); ++i)
            EXPECT_TRUE(resumed[i] == reference[i])
                << "piece " << i + 1 << " size " << resumed[i].size() << " vs "
                << reference[i].size();
        // Clearing the folder lets the next format start with no pieces.
        std::filesystem::remove_all(dir.File("cut"));
    }
}

// How the piece that was being written at the stop is altered before resuming.
enum class Change { Longer, Shorter, Missing };

// A piece the task had begun, changed since the task was saved.
struct BegunCase {
    const char* what;
    int32_t format;
    int cancelAt;  // the chunk: 3 is inside piece 1, 10 inside piece 2
    Change change;
};

// Lets the parameterised tests print each case by its description.
void PrintTo(const BegunCase& c, std::ostream* out) { *out << c.what; }

const BegunCase kBegunCases[] = {
    {"bare piece 2 left longer by a resume stopped part way", aftRaw, 10, Change::Longer},
    {"own piece 1, after its headers, left longer", aftTarnwolde, 3, Change::Longer},
    {"own piece 2 one byte short", aftTarnwolde, 10, Change::Shorter},
    {"bare piece 2 cut short", aftRaw, 10, Change::Shorter},
    {"bare piece 2 gone", aftRaw, 10, Change::Missing},
};

class APieceBegunByTheTask : public SplitTaskTest,
                             public ::testing::WithParamInterface<BegunCase> {};

// A longer piece is cut back to the saved position and the resume matches the reference; a shorter
// or missing piece is refused with a message naming it.
TEST_P(APieceBegunByTheTask, IsCutBackWhenLongerAndRefusedWhenShorterOrMissing) {
    const BegunCase& c = GetParam();
    const auto reference = Uninterrupted(c.format);
    std::filesystem::remove_all(dir.File("whole"));
    ScriptedPrompter p;
    // The case text names both the task file and, through Configure, the destination folder, so
    // the cases do not share files.
    const std::string task = dir.File(std::string(c.what) + ".uft");
    std::string piece;
    {
        ActiveSplitter s;
        Recorder r;
        Configure(s, c.what, c.format);
        r.cancelAtInterval = c.cancelAt;
        r.saveTo = task;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
        // Chunk 3 stops inside piece 1 and chunk 10 inside piece 2; the splitter goes out of scope
        // before the piece is changed.
        piece = testing::PieceName(s, c.cancelAt == 3 ? 1 : 2);
    }
    const std::string saved = ReadAll(task);
    const auto length = std::filesystem::file_size(piece);
    if (c.change == Change::Longer) {
        // What the stopped resume had written beyond the saved position.
        std::filesystem::resize_file(piece, length + 6000);
        EXPECT_EQ(Resume(task), 1);
        EXPECT_TRUE(Pieces(c.what) == reference);
        return;
    }
    // One byte short is enough to refuse.
    if (c.change == Change::Shorter) std::filesystem::resize_file(piece, length - 1);
    else std::filesystem::remove(piece);
    testing::ExpectResumeRefused(
        task,
        "The unfinished task no longer matches its files: " + piece +
            (c.change == Change::Shorter ? " is shorter than the task expects." : " is missing."));
    // Nothing was resumed and the task is kept.
    EXPECT_EQ(ReadAll(task), saved);
    // A refused resume neither creates, removes nor trims the piece.
    EXPECT_EQ(std::filesystem::exists(piece), c.change == Change::Shorter);
    if (c.change == Change::Shorter) {
        EXPECT_EQ(std::filesystem::file_size(piece), length - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(SplitTaskTest, APieceBegunByTheTask, ::testing::ValuesIn(kBegunCases),
                         testing::RowNamed());

// The task file is the user's file like any other they make: not one for the owner alone, as
// the temporary file it is written in first is made.
TEST_F(SplitTaskTest, ASavedTaskGetsTheModeOfANewFile) {
    // The expected modes are 0644 for 022, 0664 for 002 and 0600 for 077.
    for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        const mode_t old = umask(mask);
        ScriptedPrompter p;
        ActiveSplitter s;
        Recorder r;
        Configure(s, "mode", aftTarnwolde);
        r.cancelAtInterval = 3;
        r.saveTo = dir.File("mode.uft");
        s.SetListener(&r);
        const int16_t result = s.Split();
        // The umask is restored before the assertion, so a failure does not leave it changed for
        // later tests.
        umask(old);
        ASSERT_EQ(result, -1);
        struct stat st {};
        ASSERT_EQ(stat(r.saveTo.c_str(), &st), 0);
        // Masking with 07777 drops the file-type bits from st_mode.
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        std::filesystem::remove_all(dir.File("mode"));
        std::filesystem::remove(r.saveTo);
    }
}

TEST_F(SplitTaskTest, CancelAtADiskRequestResumesWithThePieceFromItsStart) {
    const auto reference = Uninterrupted(aftTarnwolde, true);
    ScriptedPrompter p;
    FakeDisks disks;
    ActiveSplitter s;
    Recorder r;
    Configure(s, "disks", aftTarnwolde);
    s.SpanDisks = true;
    s.SegmentSize = 262144;
    // The split stops at the request for the third disk, before piece 3 is begun.
    r.cancelAtDisk = 3;
    r.saveTo = dir.File("disk.uft");
    s.SetListener(&r);
    ASSERT_EQ(s.Split(), -1);
    const std::string b = ReadAll(r.saveTo);
    const size_t tail = b.size() - 36;  // fields 11 to 17
    // The spanning half is all ones, and the second half is the low 16 bits of 262144 (0x40000),
    // which are zero.
    EXPECT_EQ(b.substr(tail, 4), std::string("\xFF\xFF\x00\x00", 4));
    EXPECT_EQ(At<int32_t>(b, tail + 4), 3);
    EXPECT_EQ(At<int64_t>(b, tail + 24), 0);  // bytes left: piece 3 from its start
    // Only pieces 1 and 2 were written.
    EXPECT_EQ(FilesIn(dir.File("disks")).size(), 2u);

    Recorder again;
    EXPECT_EQ(Resume(r.saveTo, true, &again), 1);
    // The resume asks for disk 3 again, then disk 4.
    EXPECT_EQ(again.Named("Disk"), (std::vector<testing::SplitEvent>{{"Disk", 3}, {"Disk", 4}}));
    EXPECT_TRUE(Pieces("disks") == reference);
}

// The second task saved from a resumed run must still lead to the same pieces as one uninterrupted
// split.
TEST_F(SplitTaskTest, ATaskResumedInsideAPieceAndCancelledAgainKeepsItsChain) {
    const auto reference = Uninterrupted(aftTarnwolde);
    ScriptedPrompter p;
    const std::string first = dir.File("first.uft"), second = dir.File("second.uft");
    {
        ActiveSplitter s;
        Recorder r;
        Configure(s, "twice", aftTarnwolde);
        r.cancelAtInterval = 3;
        r.saveTo = first;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
    }
    {
        ActiveSplitter s;
        Recorder r;
        r.cancelAtInterval = 2;  // still inside piece 1
        r.saveTo = second;
        s.SetListener(&r);
        // The resumed run is given the first run's chunk size, since the load test shows that the
        // saved segment-size half is not read back.
        s.SegmentSize = 4096;
        s.SetResumeInfo(first);
        ASSERT_EQ(s.Split(), -1);
    }
    EXPECT_EQ(Resume(second), 1);
    EXPECT_TRUE(Pieces("twice") == reference);
}

}  // namespace
}  // namespace kb
