// Loading a saved split task: the values it sets, and task files that are damaged, do not fit
// together or name a source that is gone, all refused with nothing pending.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/active_splitter.h"
#include "app/core/kb_error.h"
#include "app/core/split_resume_source.h"
#include "app/core/temp_manager.h"
#include "app/core/testing/fake_disks.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/testing/test_bytes.h"
#include "split_fixtures.h"
#include "split_resume_fixture.h"

namespace kb {
namespace {

using testing::At;
using testing::FakeDisks;
using testing::ReadAll;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::SlotOpen;
using testing::SplitTaskTest;
using testing::TempFolder;

TEST_F(SplitTaskTest, LoadingSetsTheStoredValuesWithoutEvents) {
    ScriptedPrompter p;
    ActiveSplitter writer;
    Recorder r;
    Configure(writer, "load", aftRaw);
    // A first piece of 1000000 bytes and later pieces of 1457664 bytes, limited to piece 1.
    writer.SetFragmentSizeAtStart(1000000);
    writer.SetFragmentSize(1457664);
    writer.FragUseRange = true;
    writer.FragFirst = 1;
    writer.FragLast = 1;
    r.cancelAtInterval = 1;
    r.saveTo = dir.File("sizes.uft");
    writer.SetListener(&r);
    ASSERT_EQ(writer.Split(), -1);
    // Offset 6, after the 16-bit version and 32-bit format, holds 1457664 × 10000 = 14576640000,
    // which needs 64 bits.
    EXPECT_EQ(At<int64_t>(ReadAll(r.saveTo), 6), 14576640000LL);

    ActiveSplitter s;
    Recorder events;
    s.SetListener(&events);
    s.SetResumeInfo(r.saveTo);
    // Loading a task raises no listener events.
    EXPECT_TRUE(events.events.empty());
    EXPECT_TRUE(s.DifferentSizeAtStart());
    EXPECT_EQ(s.FragmentSize(), 1457664);
    EXPECT_EQ(s.FragmentSizeAtStart(), 1000000);
    EXPECT_EQ(s.FileFormat(), aftRaw);
    EXPECT_EQ(s.BigFile(), source);
    EXPECT_EQ(s.BigFileLength(), 100000);
    EXPECT_EQ(s.DestinationFolder(), dir.File("load") + "/");
    EXPECT_EQ(s.FragFirst, 1);
    EXPECT_EQ(s.FragLast, 1);  // the range of the saved run, not the whole series
    EXPECT_TRUE(s.FragUseRange);
    // Clearing drops the pending task.
    s.ClearResumeInfo();
    EXPECT_FALSE(s.ResumePending());
}

TEST_F(SplitTaskTest, AFileThatFailsToLoadLeavesTheObjectAsItWas) {
    ScriptedPrompter p;
    ActiveSplitter writer;
    Recorder r;
    Configure(writer, "bad", aftTarnwolde);
    r.cancelAtInterval = 3;
    r.saveTo = dir.File("good.uft");
    writer.SetListener(&r);
    ASSERT_EQ(writer.Split(), -1);
    const std::string good = ReadAll(r.saveTo);

    // The splitter gets its own format and name before loading, so any field that a failed load
    // half-set would show; only damaged files expect a box, answered with OK.
    auto expectUnchanged = [&](const std::string& task, int number, bool damaged = true) {
        ScriptedPrompter q;
        if (damaged) q.Answer(Answer::OK);
        ActiveSplitter s;
        s.SetFileFormat(aftRaw);
        s.FilenameToStore = "mine";
        try {
            s.SetResumeInfo(task);
            ADD_FAILURE() << "loaded";
        } catch (const KbError& e) {
            EXPECT_EQ(e.Number(), number) << e.Description();
        }
        EXPECT_FALSE(s.ResumePending());
        // Slot 1 being closed shows that the failed load released the task file.
        EXPECT_FALSE(SlotOpen(1)) << "the task file is still open";
        EXPECT_EQ(s.FileFormat(), aftRaw);
        EXPECT_EQ(s.FilenameToStore, "mine");
        EXPECT_EQ(s.BigFile(), "");
        EXPECT_FALSE(s.FragUseRange);
        EXPECT_FALSE(s.DifferentSizeAtStart());
        // The message is checked only when exactly one box appeared.
        if (damaged && q.boxes.size() == 1) {
            EXPECT_EQ(q.boxes[0].title, "Unable to resume - damaged task file");
            EXPECT_EQ(q.boxes[0].text, "The unfinished task " + task +
                                           " is damaged or does not match its source file, and "
                                           "cannot be resumed.");
        }
    };
    // Cut short anywhere.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        expectUnchanged(dir.Write("short.uft", good.substr(0, n)), err::DeviceIO);
    }
    // A file that does not exist fails with the same error but shows no box.
    expectUnchanged(dir.File("absent.uft"), err::DeviceIO, false);
    // A piece size this program never writes (0 would divide by nothing).
    std::string zero = good;
    for (size_t i = 6; i < 14; ++i) zero[i] = 0;
    expectUnchanged(dir.Write("zero.uft", zero), err::DeviceIO);
    // A NUL in a stored text: the system would read "%f" alone, and every piece would be
    // written over the one before it.
    std::string nul = good;
    // The template is the last of the stored texts, so the search from the end finds it.
    const size_t at = nul.rfind("%f.%N");
    ASSERT_NE(at, std::string::npos);
    // "%f.%N" becomes "%f" NUL "%N".
    nul[at + 2] = '\0';
    expectUnchanged(dir.Write("nul.uft", nul), err::DeviceIO);
    // A template without a number (the same length): every piece under one name.
    std::string unnumbered = good;
    // The "N" becomes "X", giving "%f.%X".
    unnumbered[at + 4] = 'X';
    expectUnchanged(dir.Write("unnumbered.uft", unnumbered), err::DeviceIO);
    // A template with a "/": the pieces would be written outside the destination.
    std::string slashed = good;
    // The "." becomes "/", giving "%f/%N".
    slashed[at + 2] = '/';
    expectUnchanged(dir.Write("slashed.uft", slashed), err::DeviceIO);
    // The source has gone since the task was saved.
    std::filesystem::rename(source, source + ".moved");
    expectUnchanged(r.saveTo, err::ObjectFailure, false);
}

// Offsets from the end of a split task file: fields 11 to 17.
constexpr size_t kFromEndSegment = 34, kFromEndPiece = 32, kFromEndFirst = 28, kFromEndLast = 24,
                 kFromEndPosition = 20, kFromEndLeft = 12;

// Writes value little-endian into a copy, starting fromEnd bytes before the end; going through the
// unsigned type keeps the shifts defined for negatives, so -1 as int16 gives FF FF.
template <typename T>
std::string With(std::string bytes, size_t fromEnd, T value) {
    auto u = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[bytes.size() - fromEnd + i] = static_cast<char>(u >> (8 * i));
    return bytes;
}

TEST_F(SplitTaskTest, ATaskWhoseValuesDoNotFitTogetherIsRefusedAndNothingIsPending) {
    ScriptedPrompter p;
    ActiveSplitter writer;
    Recorder r;
    Configure(writer, "mixed", aftTarnwolde);
    r.cancelAtInterval = 10;  // inside piece 2, 2 chunks into it
    r.saveTo = dir.File("good.uft");
    writer.SetListener(&r);
    ASSERT_EQ(writer.Split(), -1);
    const std::string good = ReadAll(r.saveTo);
    const int64_t pos = At<int64_t>(good, good.size() - kFromEndPosition);
    const int64_t left = At<int64_t>(good, good.size() - kFromEndLeft);
    // The data an own-format piece 2 carries, 29988 bytes, in stored units.
    const int64_t pieceData = (30000 - 12) * int64_t{10000};

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"position shifted by a whole chunk",
         With<int64_t>(good, kFromEndPosition, pos + 40960000)},
        {"position one byte back", With<int64_t>(good, kFromEndPosition, pos - 10000)},
        {"position past the source",
         With<int64_t>(good, kFromEndPosition, 200000 * int64_t{10000})},
        {"bytes left past the piece", With<int64_t>(good, kFromEndLeft, pieceData + 10000)},
        {"bytes left a whole piece", With<int64_t>(good, kFromEndLeft, pieceData)},
        {"bytes left shifted", With<int64_t>(good, kFromEndLeft, left - 40960000)},
        {"negative bytes left", With<int64_t>(good, kFromEndLeft, -10000)},
        {"piece of another place", With<int32_t>(good, kFromEndPiece, 3)},
        {"piece past the series",
         With<int32_t>(With<int32_t>(good, kFromEndLast, 9), kFromEndPiece, 9)},
        {"piece before the range", With<int32_t>(good, kFromEndFirst, 3)},
        {"unknown format", With<int32_t>(good, good.size() - 2, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter q;
        q.Answer(Answer::OK);
        ActiveSplitter s;
        s.SetResumeInfo(r.saveTo);  // a task pending from before is dropped too
        ASSERT_TRUE(s.ResumePending());
        // The rejected load also drops the task that was pending before.
        EXPECT_THROW(s.SetResumeInfo(dir.Write("bad.uft", c.bytes)), KbError);
        EXPECT_FALSE(s.ResumePending());
        ASSERT_EQ(q.boxes.size(), 1u);
        EXPECT_EQ(q.boxes[0].Icon(), mb::Critical);
    }

    // The half of field 11 that is not read back takes any value.
    ActiveSplitter s;
    // Writing -1 into the segment-size half still loads.
    s.SetResumeInfo(dir.Write("segment.uft", With<int16_t>(good, kFromEndSegment, -1)));
    EXPECT_TRUE(s.ResumePending());
}

TEST_F(SplitTaskTest, EveryStopASplitSavesLoadsAgain) {
    // Bare and own pieces, a first piece of its own size, stops before and inside pieces,
    // the last piece.
    struct Case {
        int32_t format;
        int64_t firstSize;
        int64_t interval, disk;
    } cases[] = {
        {aftRaw, 0, 0, 2},        {aftRaw, 0, 0, 4},           {aftRaw, 12000, 0, 3},
        {aftRaw, 12000, 9, 0},    {aftTarnwolde, 0, 0, 2},     {aftTarnwolde, 0, 0, 4},
        {aftTarnwolde, 0, 26, 0}, {aftTarnwolde, 12000, 0, 4}, {aftTarnwolde, 12000, 4, 0},
        {aftLegacy, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.format << " " << c.firstSize << " " << c.interval << " " << c.disk);
        ScriptedPrompter p;
        FakeDisks disks;
        ActiveSplitter s;
        Recorder r;
        Configure(s, "stops", c.format);
        if (c.firstSize) s.SetFragmentSizeAtStart(c.firstSize);
        // Only cases with a disk stop span disks.
        s.SpanDisks = c.disk > 0;
        r.cancelAtInterval = static_cast<int>(c.interval);
        r.cancelAtDisk = static_cast<int>(c.disk);
        r.saveTo = dir.File("stop.uft");
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
        ActiveSplitter again;
        EXPECT_NO_THROW(again.SetResumeInfo(r.saveTo));
        EXPECT_TRUE(again.ResumePending());
        // Clearing the folder keeps one case's pieces from the next.
        std::filesystem::remove_all(dir.File("stops"));
    }
}

// Only a file directly in TMPDIR, named like the program's temporary archive and stored under
// another name, counts as the split's temporary source.
TEST(SplitResumeSource, OnlyTheProgramsOwnArchiveIsTakenOverAsTemporary) {
    TempFolder tmp;
    // TMPDIR points at a private folder so the checks see only these files.
    testing::ScopedEnv env("TMPDIR", tmp.Path());
    const std::string archive = tmp.Write("kbt1A2B.tmp", "cab");
    const std::string ownKbt = tmp.Write("kbtnotes.txt", "mine");
    const std::string elsewhere = tmp.Write("sub/kbt99.tmp", "mine");
    struct Case {
        std::string source, stored;
        bool temporary;
    } cases[] = {
        {archive, "selection.cab", true},
        {archive, "kbt1A2B.tmp", false},  // split under its own name: a single file
        {ownKbt, "kbtnotes.txt", false},
        {elsewhere, "selection.cab", false},
        {"/home/u/kbt1.tmp", "selection.cab", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryArchiveOfSplit(c.source, c.stored), c.temporary) << c.source;

    // The temp manager is a single shared instance, so the registrations made here persist across
    // tests.
    TempManager& temps = TempManager::Instance();
    const std::string stale = tmp.Write("kbtOLD.tmp", "old");
    temps.MarkTempFile("EncArchive", stale);
    temps.MarkTempFile("Archive", archive);  // still registered from this run
    // Taking over the archive keeps it registered and on disk, and deletes the stale encrypted one
    // and unregisters it.
    TakeOverTemporarySource(archive, "selection.cab");
    EXPECT_EQ(temps.GetTempFilePath("Archive"), archive);
    EXPECT_TRUE(std::filesystem::exists(archive));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_THROW(temps.GetTempFilePath("EncArchive"), KbError);

    // A source outside TMPDIR leaves the registration as it was.
    TakeOverTemporarySource(elsewhere, "selection.cab");
    EXPECT_EQ(temps.GetTempFilePath("Archive"), archive);
    // Unmarking keeps this registration from reaching other tests.
    temps.UnmarkTempFile("Archive");
}

}  // namespace
}  // namespace kb
