// Resuming a saved split is as safe as a fresh split: a source or piece changed since the task
// was saved is refused before anything is written, files under the names still to come are
// replaced only after a Yes, and a resumed split stopped without saving goes back to its task.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>

#include "app/core/active_splitter.h"
#include "app/core/kb_error.h"
#include "app/core/task_lock.h"
#include "app/core/temp_manager.h"
#include "app/core/testing/faulty_io.h"
#include "app/core/testing/row_name.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/testing/test_bytes.h"
#include "split_fixtures.h"
#include "split_resume_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::BytesIn;
using testing::FlipByte;
using testing::FolderBytes;
using testing::ReadAll;
using testing::Recorder;
using testing::ScriptedPrompter;
using testing::SplitResumeTest;
using testing::Str;
using testing::TempFolder;

void Append(const std::string& path, const std::string& bytes) {
    std::string all = ReadAll(path) + bytes;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(all.data(), 1, all.size(), f);
    std::fclose(f);
}

// The files a change may touch: the source, the task file and the pieces' folder.
struct Where {
    std::string source, task, folder;
};

// A change made to the source or the pieces after a split was saved as a task.
struct ChangeCase {
    const char* what;
    int32_t format;
    int savedAt;  // 3: inside piece 1, 10: inside piece 2
    std::function<void(const Where& w)> change;
    bool refused;
    bool pieceChanged;  // the box names piece 2 rather than the source
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.what; }

const ChangeCase kChangeCases[] = {
    {"own format, source grown by 2 MB", aftTarnwolde, 10,
     [](const Where& w) { Append(w.source, std::string(2 << 20, 'g')); }, true, false},
    {"own format, source one byte shorter, resumed in piece 1", aftTarnwolde, 3,
     [](const Where& w) { fs::resize_file(w.source, 99999); }, true, false},
    {"own format, a byte of the piece in progress edited", aftTarnwolde, 10,
     [](const Where& w) { FlipByte(w.source, 29897 + 100); }, true, false},
    {"bare, a byte of the piece in progress edited", aftRaw, 10,
     [](const Where& w) { FlipByte(w.source, 30000 + 8191); }, true, false},
    {"bare, the first byte of piece 1 in progress edited", aftRaw, 3,
     [](const Where& w) { FlipByte(w.source, 0); }, true, false},
    {"own format, the piece in progress holds other bytes", aftTarnwolde, 10,
     [](const Where& w) { FlipByte(w.folder + "/data.002", 12 + 5); }, true, true},
    // The saved range reached the last piece: pieces stopping short of the source's end
    // would join into neither version.
    {"bare, source grown past its last piece since", aftRaw, 10,
     [](const Where& w) {
         Append(w.source, std::string(40000, 'g'));
         fs::last_write_time(w.source, fs::last_write_time(w.task) + std::chrono::seconds(1));
     },
     true, false},
    {"bare, source ending before the saved range does", aftRaw, 3,
     [](const Where& w) { fs::resize_file(w.source, 50000); }, true, false},
    // What the task has not read yet may change: the series is then all of the new file.
    {"bare, source grown at its end", aftRaw, 10,
     [](const Where& w) { Append(w.source, std::string(5000, 'g')); }, false, false},
    {"own format, a byte after the saved position edited", aftTarnwolde, 10,
     [](const Where& w) { FlipByte(w.source, 90000); }, false, false},
};

class ASourceOrPieceChanged : public SplitResumeTest,
                              public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ASourceOrPieceChanged, SinceTheTaskWasSavedIsRefusedBeforeAnythingIsWritten) {
    const ChangeCase& c = GetParam();
    const std::string folder = dir.File("pieces");
    {
        ScriptedPrompter quiet;
        SaveTaskAt("pieces", c.format, c.savedAt);
    }
    c.change({source, task, folder});
    const FolderBytes before = BytesIn(folder);
    const std::string saved = ReadAll(task);
    if (c.refused) {
        testing::ExpectResumeRefused(task, "The unfinished task no longer matches its files: " +
                                               (c.pieceChanged ? folder + "/data.002" : source) +
                                               " has changed since the task was saved.");
        EXPECT_TRUE(BytesIn(folder) == before);
        EXPECT_EQ(ReadAll(task), saved);
    } else {
        ScriptedPrompter p;
        EXPECT_EQ(Resume(), 1);
        EXPECT_TRUE(BytesIn(folder) == Uninterrupted(c.format));
    }
}

INSTANTIATE_TEST_SUITE_P(SplitResumeTest, ASourceOrPieceChanged, ::testing::ValuesIn(kChangeCases),
                         testing::RowNamed());

TEST_F(SplitResumeTest, FilesUnderTheNamesStillToComeAreReplacedOnlyAfterAYes) {
    ScriptedPrompter p;
    const FolderBytes reference = Uninterrupted(aftTarnwolde);
    SaveTaskAt("pieces", aftTarnwolde, 10);  // inside piece 2: pieces 3 and 4 are to come
    const std::string mine = dir.Write("pieces/data.004", "the user's own file");
    const FolderBytes before = BytesIn(dir.File("pieces"));
    const std::string saved = ReadAll(task);

    p.Answer(Answer::No);
    bool completed = true;
    EXPECT_EQ(Resume(0, &completed), 1);
    EXPECT_FALSE(completed);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Files already exist");
    EXPECT_EQ(p.boxes[0].style, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
    // The pieces the task made are its own and not asked for.
    EXPECT_EQ(p.boxes[0].text, mine + " already exists. Replace it with a fragment of this split?");
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == before);
    EXPECT_EQ(ReadAll(task), saved);

    p.Answer(Answer::Yes);
    EXPECT_EQ(Resume(0, &completed), 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(p.boxes.size(), 2u);
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == reference);
}

// A range the user chose that stops short of the last piece resumes as long as the source is
// as it was when the task was saved.
TEST_F(SplitResumeTest, ARangeStoppingShortOfTheLastPieceResumes) {
    ScriptedPrompter p;
    const FolderBytes reference = Uninterrupted(aftRaw);
    {
        ActiveSplitter s;
        Recorder r;
        Configure(s, "pieces", aftRaw);
        s.FragUseRange = true;
        s.FragFirst = 1;
        s.FragLast = 2;
        r.cancelAtInterval = 10;
        r.saveTo = task;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
    }
    bool completed = false;
    EXPECT_EQ(Resume(0, &completed), 1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(BytesIn(dir.File("pieces")) ==
                (FolderBytes{*reference.find("data.001"), *reference.find("data.002")}));
}

// A copy of a task, kept after the task itself completed the series, is stale: its question
// about the pieces still to come answered No, it leaves the finished series as it is, the
// piece it would continue too.
TEST_F(SplitResumeTest, AStaleCopyOfATaskAnsweredNoLeavesTheSeriesAsItIs) {
    ScriptedPrompter p;
    const FolderBytes reference = Uninterrupted(aftTarnwolde);
    SaveTaskAt("pieces", aftTarnwolde, 10);  // inside piece 2
    const std::string copy = dir.File("copy.uft");
    fs::copy_file(task, copy);
    EXPECT_EQ(Resume(), 1);
    ASSERT_TRUE(BytesIn(dir.File("pieces")) == reference);

    task = copy;
    p.Answer(Answer::No);
    bool completed = true;
    EXPECT_EQ(Resume(0, &completed), 1);
    EXPECT_FALSE(completed);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Files already exist");
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == reference);
    EXPECT_TRUE(fs::exists(copy));
}

// Two copies of one task resumed at once would write into the same pieces: the second is
// refused while the first holds them, and changes nothing.
TEST_F(SplitResumeTest, ACopyOfATaskBeingResumedIsRefused) {
    ScriptedPrompter p;
    const FolderBytes reference = Uninterrupted(aftTarnwolde);
    SaveTaskAt("pieces", aftTarnwolde, 10);
    const std::string copy = dir.File("copy.uft");
    fs::copy_file(task, copy);
    const FolderBytes saved = BytesIn(dir.File("pieces"));

    ActiveSplitter first;
    first.SegmentSize = 4096;
    first.SetResumeInfo(task);
    p.Answer(Answer::OK);
    ActiveSplitter second;
    EXPECT_THROW(second.SetResumeInfo(copy), TaskInUse);
    EXPECT_FALSE(second.ResumePending());
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unfinished task in use");
    EXPECT_EQ(p.boxes[0].text, "This unfinished task is already being resumed.");
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == saved);

    EXPECT_EQ(first.Split(), 1);
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == reference);
}

// A split ends with no resume pending, also one that stopped before it took its task over:
// the task stays as it was and free for the next resume, and the object does not carry it
// into its next split.
TEST_F(SplitResumeTest, AResumedSplitStoppedBeforeItsFirstPieceLeavesNoResumePending) {
    ScriptedPrompter p;
    SaveTaskAt("pieces", aftTarnwolde, 10);
    const FolderBytes saved = BytesIn(dir.File("pieces"));
    const std::string savedTask = ReadAll(task);

    ActiveSplitter s;
    s.SegmentSize = 4096;
    s.SetResumeInfo(task);
    fs::rename(source, source + ".away");
    p.Answer(Answer::OK);
    EXPECT_EQ(s.Split(), 1);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to split - source file or temporary file not found");
    EXPECT_FALSE(s.ResumePending());
    EXPECT_EQ(s.ResumedTask(), "");
    EXPECT_EQ(ReadAll(task), savedTask);
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == saved);

    fs::rename(source + ".away", source);
    EXPECT_EQ(Resume(), 1) << "the task is free for another resume";
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == Uninterrupted(aftTarnwolde));
}

TEST_F(SplitResumeTest, AResumedSplitStoppedWithoutSavingGoesBackToItsTask) {
    // Resumed inside piece 2, two chunks into it: six chunks finish piece 2, eight make
    // piece 3, and piece 4 begins at the fifteenth.
    struct Case {
        const char* what;
        int32_t format;
        int stopAt;          // the chunk of the resumed run a cancel without a save path comes in
        int failingPiece;    // a write of this piece fails, the stop is confirmed (0: none)
        int64_t unreadable;  // the source cannot be read from this offset on (0: readable)
    } cases[] = {
        {"own format, stopped inside the piece it continues", aftTarnwolde, 2, 0, 0},
        {"own format, stopped inside piece 4", aftTarnwolde, 16, 0, 0},
        {"bare, stopped inside piece 3", aftRaw, 9, 0, 0},
        {"own format, the disk full in piece 3", aftTarnwolde, 0, 3, 0},
        {"bare, the disk full in the piece it continues", aftRaw, 0, 2, 0},
        {"bare, the source unreadable in the piece it continues", aftRaw, 0, 0, 45000},
        {"own format, the source unreadable in the piece it continues", aftTarnwolde, 0, 0, 45000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        const FolderBytes reference = Uninterrupted(c.format);
        SaveTaskAt("pieces", c.format, 10);
        const FolderBytes saved = BytesIn(dir.File("pieces"));
        const std::string savedTask = ReadAll(task);
        bool completed = true;
        if (c.failingPiece) {
            p.Answer(Answer::Cancel).Answer(Answer::Yes);
            const std::string piece = dir.File("pieces/data.00" + std::to_string(c.failingPiece));
            testing::FaultyIo full(testing::FaultyIo::Kind::Write, piece, 25000);
            EXPECT_EQ(Resume(0, &completed), 1);
            ASSERT_EQ(p.boxes.size(), 2u);
            EXPECT_EQ(p.boxes[0].title, "Problem writing data");
            EXPECT_EQ(p.boxes[1].title, "Please confirm");
        } else if (c.unreadable) {
            p.Answer(Answer::OK);
            testing::FaultyIo unreadable(testing::FaultyIo::Kind::Read, source, c.unreadable);
            EXPECT_EQ(Resume(0, &completed), 1);
            ASSERT_EQ(p.boxes.size(), 1u);
            EXPECT_EQ(p.boxes[0].title, "Problem reading data");
            EXPECT_NE(p.boxes[0].text.find("returned to where the unfinished task left them"),
                      std::string::npos);
        } else {
            EXPECT_EQ(Resume(c.stopAt, &completed), 1);
        }
        EXPECT_FALSE(completed);
        // The finished pieces stay, the piece in progress is as the task left it (its record
        // still the placeholder), the pieces begun since are gone, and the task is kept.
        EXPECT_TRUE(BytesIn(dir.File("pieces")) == saved);
        EXPECT_EQ(ReadAll(task), savedTask);
        // So the task resumes once more to the whole series, and is then done.
        EXPECT_EQ(Resume(), 1);
        EXPECT_TRUE(BytesIn(dir.File("pieces")) == reference);
        EXPECT_FALSE(fs::exists(task));
        fs::remove_all(dir.File("pieces"));
    }
}

// Saved again under its own name, the task is written over in place of the old one; under
// another name, the old one goes once the new one is written. A save that fails keeps the old.
TEST_F(SplitResumeTest, AResumedSplitSavedAgainKeepsOneTask) {
    for (bool sameName : {true, false}) {
        SCOPED_TRACE(sameName ? "same name" : "another name");
        ScriptedPrompter p;
        const FolderBytes reference = Uninterrupted(aftTarnwolde);
        SaveTaskAt("pieces", aftTarnwolde, 3);
        const std::string first = ReadAll(task);
        const std::string second = sameName ? task : dir.File("second.uft");
        {
            ActiveSplitter s;
            Recorder r;
            r.cancelAtInterval = 9;  // inside piece 2
            r.saveTo = second;
            s.SetListener(&r);
            s.SegmentSize = 4096;
            s.SetResumeInfo(task);
            ASSERT_EQ(s.Split(), -1);
        }
        EXPECT_EQ(fs::exists(task), sameName);
        ASSERT_TRUE(fs::exists(second));
        EXPECT_NE(ReadAll(second), first);
        EXPECT_EQ(testing::FilesIn(dir.Path()).size(), 3u);  // data.bin, pieces, one task
        task = second;
        EXPECT_EQ(Resume(), 1);
        EXPECT_TRUE(BytesIn(dir.File("pieces")) == reference);
        EXPECT_FALSE(fs::exists(second));
        fs::remove_all(dir.File("pieces"));
    }

    // A save under its own name that fails half-way leaves the task, and its pieces, as they
    // were before this run.
    task = dir.File("job.uft");
    SaveTaskAt("pieces", aftTarnwolde, 10);
    const FolderBytes pieces = BytesIn(dir.File("pieces"));
    const std::string saved = ReadAll(task);
    {
        ScriptedPrompter p;
        p.Answer(Answer::OK);  // the fatal error's box
        ActiveSplitter s;
        Recorder r;
        r.cancelAtInterval = 9;  // inside piece 3
        r.saveTo = task;
        s.SetListener(&r);
        s.SegmentSize = 4096;
        s.SetResumeInfo(task);
        testing::FaultyIo full(testing::FaultyIo::Kind::Write, task, 20);
        EXPECT_THROW(s.Split(), KbError);
    }
    EXPECT_EQ(ReadAll(task), saved);
    EXPECT_TRUE(BytesIn(dir.File("pieces")) == pieces);
}

// The gathered selection a task splits lives only in the temporary folder: a stop keeps it for
// the task, and only a split that completes gives it back to the temporary files.
TEST_F(SplitResumeTest, TheTemporarySourceOfATaskIsKeptUntilTheSplitCompletes) {
    TempFolder tmp;
    testing::ScopedEnv env("TMPDIR", tmp.Path());
    source = tmp.Write("kbt5C1E.tmp", testing::RandomBytes(100000, 8));
    {
        ActiveSplitter s;
        Recorder r;
        Configure(s, "pieces", aftTarnwolde);
        s.FilenameToStore = "selection.cab";
        r.cancelAtInterval = 10;
        r.saveTo = task;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
    }
    TempManager& temps = TempManager::Instance();
    EXPECT_EQ(Resume(3), 1);
    EXPECT_TRUE(fs::exists(source));
    EXPECT_THROW(temps.GetTempFilePath("Archive"), KbError);
    EXPECT_EQ(Resume(), 1);
    EXPECT_EQ(temps.GetTempFilePath("Archive"), source);
    temps.RemoveTempFile("Archive", true);
    EXPECT_FALSE(fs::exists(source));
}

}  // namespace
}  // namespace kb
