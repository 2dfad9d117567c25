// Stopping a split from the wizard: the panel's Cancel with its three answers, saving and
// resuming the task, closing the window meanwhile, and pieces spanned across changing disks.
#include <QTreeWidget>

#include <deque>
#include <utility>

#include "app/core/task_folder.h"
#include "app/core/testing/faulty_io.h"
#include "app/ui/common/uc_progress_panel.h"
#include "app/ui/tests/split_run_fixture.h"

namespace kb {
namespace {

using testing::SplitRunTest;

class SplitCancelTest : public SplitRunTest {
protected:
    // Clicks the panel's Cancel at the n-th time the split lets events run.
    void CancelAt(std::vector<int> at) {
        // The counter n lives in the mutable lambda, so it keeps counting across calls and numbers
        // the event pumps from 1; each index in `at` that equals n clicks Cancel once, so {2, 4}
        // clicks at the second and fourth pump.
        prompter.OnDoEvents([this, at, n = 0]() mutable {
            ++n;
            for (int i : at)
                if (i == n) ClickWidget(window->fSptProgPan()->findChild<QWidget*>("cmdCancel"));
        });
    }
    // Lists the titles of the recorded message boxes in the order they were shown, so a test can
    // check the whole sequence of boxes with one comparison.
    std::vector<std::string> Titles() const {
        std::vector<std::string> t;
        for (const auto& b : prompter.boxes) t.push_back(b.title);
        return t;
    }
    // Path a saved unfinished task is written to; for example "Unnamed Split" gives the
    // unfinished-tasks folder followed by "/Unnamed Split.uft".
    std::string TaskFile(const std::string& name) {
        return UnfinishedTasksFolder() + "/" + name + ".uft";
    }
    // A 300,000-byte file at the last stage, in three pieces for removable disks of 120,000
    // bytes that `changer` changes; returns the file's bytes.
    std::string ToThreeDisks(WizardWindows& changer) {
        const std::string data = MakeFile(source.File("data.bin"), 300'000);
        disks.kind = platform::DriveKind::Removable;
        // With 120,000 bytes on each disk, 300,000 bytes need 300,000 / 120,000 = 2.5, so 3
        // pieces, which the check on FragsNeeded below confirms.
        disks.totalBytes = disks.freeBytes = 120'000;
        // Only the address of `changer` is kept, so the caller's object must outlive the split it
        // answers disk requests for.
        wizardWindows = &changer;
        Open();
        ToOptions("data.bin");
        ToRange(0);
        // The removable drive kind is expected to switch disk spanning on by itself.
        EXPECT_TRUE(Splitter().SpanDisks);
        EXPECT_EQ(Splitter().FragsNeeded(), 3);
        return data;
    }
};

TEST_F(SplitCancelTest, SavedTaskKeepsItsArchiveAndResumesToTheSamePieces) {
    MakeFile(source.File("data.bin"), 300'000);
    Open();
    ToOptions("data.bin");
    Click("chkUseCompression");
    ToRange(100);
    ActiveSplitter& s = Splitter();
    const std::string archive = s.BigFile();
    const int64_t size = s.FragmentSize();
    const int32_t pieces = s.FragsNeeded();
    // Left registered by an earlier run: it must not be kept in the source's place.
    const std::string stale = TempManager::Instance().CreateTempFile("EncArchive", "kbt");
    // Cancel at the third pump; the script below answers Yes to saving, types the task name and
    // answers OK to the temporary-files warning.
    CancelAt({3});
    prompter.Answer(Answer::Yes).Type("Unnamed Split").Answer(Answer::OK);
    Click("cmdSplitWizNext");
    ExpectUnlocked();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Split cancelled", "Warning: Temporary files"}));
    ASSERT_EQ(prompter.boxes.size(), 2u);
    // The cancel question's default is its third button.
    EXPECT_EQ(prompter.boxes[0].DefaultButton(), mb::DefaultButton3);
    ASSERT_EQ(prompter.inputs.size(), 1u);
    EXPECT_EQ(prompter.inputs[0].defaultText, "Unnamed Split");
    // The warning must name the archive that is left on disk for the task.
    EXPECT_NE(prompter.boxes[1].text.find(archive), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(TaskFile("Unnamed Split")));
    ASSERT_TRUE(std::filesystem::exists(archive)) << "the saved task needs its archive";

    // The same archive split without a stop, for comparison.
    testing::TempFolder whole;
    // A fresh splitter with the same archive, fragment size and naming splits it without a stop
    // into a separate folder, so its pieces are the reference for the resumed ones.
    ActiveSplitter u;
    u.SegmentSize = 16384;
    u.CompressionID = 2;
    u.FilenameToStore = "data.bin";
    u.FragNamingTemplate = "%f.%N";
    u.SetFragmentSize(size);
    u.SetBigFile(archive);
    u.SetDestinationFolder(whole.Path());
    u.Split();

    // Only the segment size and the task file are given; everything else has to come from the
    // saved task for the pieces to match.
    ActiveSplitter r;
    r.SegmentSize = 16384;
    r.SetResumeInfo(TaskFile("Unnamed Split"));
    r.Split();
    // Requires more than two pieces, so the comparison covers more than two pieces and not just
    // the first.
    ASSERT_GT(pieces, 2);
    for (int i = 1; i <= pieces; ++i) {
        char suffix[16];
        // Pieces carry a three-digit number: i = 1 gives ".001" and i = 12 gives ".012".
        std::snprintf(suffix, sizeof suffix, ".%03d", i);
        EXPECT_EQ(testing::ReadAll(dest.File(std::string("data") + suffix)),
                  testing::ReadAll(whole.File(std::string("data") + suffix)))
            << i;
    }
}

TEST_F(SplitCancelTest, CancelGoesOnNoRemovesThePiecesAndTheNextDefaultNameIsCounted) {
    MakeFile(source.File("data.bin"), 200'000);
    // A file that already has the default task name makes the next default "Unnamed Split 2",
    // which the second run checks.
    std::filesystem::create_directories(UnfinishedTasksFolder());
    std::ofstream(TaskFile("Unnamed Split")) << "taken";

    Open();
    ToOptions("data.bin");
    ToRange(50);
    // Two cancels: the first is answered Cancel, which goes on, and the second No, which stops
    // without saving, so two identical boxes appear and no name is asked for.
    CancelAt({2, 4});
    prompter.Answer(Answer::Cancel).Answer(Answer::No);
    Click("cmdSplitWizNext");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Split cancelled", "Split cancelled"}));
    EXPECT_TRUE(prompter.inputs.empty());
    EXPECT_FALSE(std::filesystem::exists(dest.File("data.001"))) << "No removes the pieces";
    ExpectUnlocked();

    // Clears the boxes so Titles() covers only the second run; inputs is still empty from the
    // first.
    prompter.boxes.clear();
    // The split ends on another tab, so the Splitter tab is picked again.
    window->SelectTab("Splitter");
    ToOptions("data.bin");
    ToRange(50);
    CancelAt({2});
    prompter.Answer(Answer::Yes).Type("Unnamed Split 2");
    Click("cmdSplitWizNext");
    ASSERT_EQ(prompter.inputs.size(), 1u);
    EXPECT_EQ(prompter.inputs[0].defaultText, "Unnamed Split 2");
    // Without compression the source file itself is split, so no temporary archive is left and no
    // warning is shown.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Split cancelled"}))
        << "the user's own file: no warning";
    EXPECT_TRUE(std::filesystem::exists(TaskFile("Unnamed Split 2")));
    EXPECT_TRUE(std::filesystem::exists(source.File("data.bin")));
}

TEST_F(SplitCancelTest, ATaskThatCannotBeWrittenLeavesNothingBehind) {
    MakeFile(source.File("data.bin"), 200'000);
    Open();
    ToOptions("data.bin");
    Click("chkUseCompression");
    ToRange(50);
    const std::string archive = Splitter().BigFile();
    // Writes under the unfinished-tasks folder fail, so saving the task cannot succeed.
    testing::FaultyIo full(testing::FaultyIo::Kind::Write, UnfinishedTasksFolder() + "/", 0);
    CancelAt({2});
    // Answers in order: Yes to saving, the name "Lost", OK to the temporary-files warning and OK
    // to the fatal error.
    prompter.Answer(Answer::Yes).Type("Lost").Answer(Answer::OK).Answer(Answer::OK);
    Click("cmdSplitWizNext");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Split cancelled", "Warning: Temporary files",
                                                  "Fatal error"}));
    ASSERT_EQ(prompter.boxes.size(), 3u);
    // The error names the task file that could not be written.
    EXPECT_NE(prompter.boxes[2].text.find("Lost.uft"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(TaskFile("Lost"))) << "nothing claims to be saved";
    EXPECT_FALSE(std::filesystem::exists(archive)) << "nothing is leaked";
    ExpectUnlocked();
}

TEST_F(SplitCancelTest, AStopTheSplitNeverReachesKeepsNoArchive) {
    MakeFile(source.File("data.bin"), 60'000);
    Open();
    ToOptions("data.bin");
    Click("chkUseCompression");
    ToRange(12);  // every piece is one chunk: the stop comes after the piece, and never
    const std::string archive = Splitter().BigFile();
    // The stop at the second pump is answered by saving, yet neither a task file nor the archive
    // remains.
    CancelAt({2});
    prompter.Answer(Answer::Yes).Type("Never").Answer(Answer::OK);
    Click("cmdSplitWizNext");
    EXPECT_FALSE(std::filesystem::exists(TaskFile("Never")));
    EXPECT_FALSE(std::filesystem::exists(archive)) << "an archive no task needs is removed";
    ExpectUnlocked();
}

TEST_F(SplitCancelTest, ClosingDuringTheSplitStopsItUnsavedAndThenCloses) {
    MakeFile(source.File("data.bin"), 200'000);
    Open();
    ToOptions("data.bin");
    ToRange(50);
    // On each pump the tabs must stay disabled; on the second pump the window is closed.
    prompter.OnDoEvents([this, n = 0]() mutable {
        EXPECT_FALSE(Child("Tabs")->isEnabled()) << "no other work starts meanwhile";
        if (++n == 2) window->close();
    });
    Click("cmdSplitWizNext");
    // Closing stops the split without asking anything and leaves no first piece.
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(dest.File("data.001")));
    // Lets the close requested during the split finish.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

// A disk request that changes the disk in the drive, as a user would.
class DiskChanger : public WizardWindows {
public:
    // Keeps a reference to the fixture's fake disks, which must outlive this object.
    explicit DiskChanger(testing::FakeDisks& disks) : disks_(disks) {}
    // Declines any password question.
    std::optional<std::string> ConfirmPassword(const std::string&) override { return std::nullopt; }
    // Records each request, then takes the next scripted answer: it sets the free space of the
    // fake disk as if a disk were swapped in and returns whether OK was clicked; an empty queue
    // fails the test and answers as Cancel.
    bool RequestDisk(int32_t diskNumber) override {
        requests.push_back(diskNumber);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected disk request " << diskNumber;
            return false;
        }
        const auto [ok, free] = answers.front();
        answers.pop_front();
        disks_.freeBytes = free;
        return ok;
    }
    std::deque<std::pair<bool, uint64_t>> answers;
    std::vector<int32_t> requests;

private:
    testing::FakeDisks& disks_;
};

TEST_F(SplitCancelTest, PiecesSpanThreeDisksThroughAFullDiskAndACancelledRequest) {
    DiskChanger changer(disks);
    const std::string data = ToThreeDisks(changer);
    // Disk 1 first has 1000 bytes free, then 120,000; disk 2 is first refused, then given; then
    // disk 3, which makes the five requests 1, 1, 2, 2, 3.
    changer.answers = {
        {true, 1000}, {true, 120'000}, {false, 120'000}, {true, 120'000}, {true, 120'000}};
    // The full disk: format it (not possible here); then the cancelled request: go on.
    prompter.Answer(Answer::OK).Answer(Answer::OK).Answer(Answer::Cancel);
    Click("cmdSplitWizNext");
    // Disk 1 is asked for twice because the first one lacked room, and disk 2 twice because its
    // first request was cancelled.
    EXPECT_EQ(changer.requests, (std::vector<int32_t>{1, 1, 2, 2, 3}));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Not enough disk space", "Kestrelbinder",
                                                  "Split cancelled"}));
    ASSERT_EQ(prompter.boxes.size(), 3u);
    EXPECT_EQ(prompter.boxes[1].text,
              "Error: Drive is not formattable. You will probably need to format your disks in a "
              "separate program.");
    ExpectUnlocked();
    // Joining from the first piece rebuilds the original bytes despite the refused and repeated
    // requests.
    EXPECT_EQ(Join(dest.File("data.001")), data);
}

TEST_F(SplitCancelTest, ADiskWithoutRoomLeftUnformattedAndGoneOnWithAsksForTheDiskAgain) {
    DiskChanger changer(disks);
    const std::string data = ToThreeDisks(changer);
    // Disk 2 is full: no format, then "go on" at the cancel question; the next disk has room.
    changer.answers = {{true, 120'000}, {true, 1000}, {true, 120'000}, {true, 120'000}};
    // Cancel at the disk-space box declines the format; Cancel at the cancel question goes on.
    prompter.Answer(Answer::Cancel).Answer(Answer::Cancel);
    Click("cmdSplitWizNext");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Not enough disk space", "Split cancelled"}));
    // The cancel question's default is again its third button.
    EXPECT_EQ(prompter.boxes[1].DefaultButton(), mb::DefaultButton3);
    EXPECT_EQ(changer.requests, (std::vector<int32_t>{1, 2, 2, 3}));
    ExpectUnlocked();
    EXPECT_EQ(Join(dest.File("data.001")), data);
}

TEST_F(SplitCancelTest, WithExtraFilesOnDisksTheFirstDiskIsAskedForBeforeTheGenerators) {
    const std::string data = MakeFile(source.File("data.bin"), 300'000);
    disks.kind = platform::DriveKind::Removable;
    // Runs once with a full disk and once with room, each time on a freshly loaded plug-in and a
    // new window.
    for (bool roomy : {false, true}) {
        SCOPED_TRACE(roomy);
        // Closing the window unloads every plug-in.
        ResetHost();
        LoadTicked(KB_UI_TEST_PLUGIN_DIR "/ui_gen_extra.so");
        disks.totalBytes = disks.freeBytes = 120'000;
        Open();
        ToOptions("data.bin");
        ToRange(0);
        Click("optExtraFilesOn");
        // Ticks the generator's first extra file.
        Child<QTreeWidget>("lvExtraFilesList")->topLevelItem(0)->setCheckState(0, Qt::Checked);
        prompter.boxes.clear();
        if (roomy) {
            // Three disk answers for the three pieces, and OK for the first-disk box.
            windows.AnswerDisk(true).AnswerDisk(true).AnswerDisk(true);
            prompter.Answer(Answer::OK);
        } else {
            // A full disk that is not formatted: the split is abandoned before anything.
            disks.freeBytes = 1000;
            // OK for the first-disk box, then Cancel at each of the two disk-space boxes, which
            // abandons the split.
            prompter.Answer(Answer::OK).Answer(Answer::Cancel).Answer(Answer::Cancel);
        }
        Click("cmdSplitWizNext");
        ASSERT_FALSE(prompter.boxes.empty());
        EXPECT_EQ(prompter.boxes[0].text, "Please insert the first disk and click OK");
        // The generated extra file and the first piece appear only when the disk has room.
        EXPECT_EQ(std::filesystem::exists(dest.File("data.bin.gen7")), roomy);
        EXPECT_EQ(std::filesystem::exists(dest.File("data.001")), roomy);
        if (roomy) {
            EXPECT_EQ(windows.diskRequests, (std::vector<int32_t>{1, 2, 3}));
            EXPECT_EQ(Join(dest.File("data.001")), data);
        } else {
            EXPECT_EQ(Titles(), (std::vector<std::string>{"Kestrelbinder", "Not enough disk space",
                                                          "Not enough disk space"}));
        }
        ExpectUnlocked();
        // Destroys the window before the next round.
        window.reset();
    }
}

}  // namespace
}  // namespace kb
