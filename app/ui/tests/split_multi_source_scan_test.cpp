// The multi-file stage's folder-size scans: what they count, the progress window they show and
// its Cancel, and the main window they always give back.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/core/testing/scripted_dialogs.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/ui/dialogs/frm_prework.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/splitter/split_stage_source_multi.h"
#include "app/ui/splitter/split_wizard.h"
#include "app/ui/tests/ui_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;

// Returns the first visible progress window among the top-level widgets, or nullptr when none is
// shown, so tests can both reach it and check that it has gone.
frmPrework* Prework() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<frmPrework*>(w); p != nullptr && p->isVisible()) return p;
    return nullptr;
}

class FolderScanTest : public testing::UiTest {
protected:
    // Builds the main window on the fixture's host, selects the multi-file option by clicking at
    // (8, 8) and presses Next to reach the multi-file stage.
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_unique<frmMain>(&host);
        window->SelectTab("Splitter");
        window->show();
        stage = window->SplitterWizard().fSplitStageSelectSourceMulti_;
        QTest::mouseClick(window->findChild<QWidget*>("optSplitMultiFile"), Qt::LeftButton, {},
                          QPoint(8, 8));
        QTest::mouseClick(window->findChild<QWidget*>("cmdSplitWizNext"), Qt::LeftButton);
        ASSERT_TRUE(stage->isVisible());
    }
    void TearDown() override {
        // The window is destroyed before the base fixture tears down.
        window.reset();
        UiTest::TearDown();
    }
    void Click(QWidget* w) {
        // A hidden or disabled widget fails the test instead of taking a click that does nothing.
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // A folder of `count` files of `bytes` each, one of them without a dot in its name.
    std::string MakeFolder(const std::string& name, int count, uintmax_t bytes) {
        // Files alternate between the folder and its "inner" subfolder, odd i inside; count 4
        // gives README, inner/f1.dat, f2.dat and inner/f3.dat.
        const std::string folder = files.File(name);
        fs::create_directories(folder + "/inner");
        for (int i = 0; i < count; ++i) {
            const std::string path = folder + (i % 2 ? "/inner/" : "/") +
                                     (i == 0 ? "README" : "f" + std::to_string(i) + ".dat");
            { std::ofstream(path, std::ios::binary); }
            // The inner block closed the stream after creating the empty file, and resize_file
            // then sets its size.
            fs::resize_file(path, bytes);
        }
        return folder;
    }
    std::string Summary() const { return stage->lblToSplitSummary_->text().toStdString(); }
    std::string Details() const { return stage->lblToSplitItemDetails_->text().toStdString(); }

    testing::ScriptedPrompter prompter;
    testing::ScriptedDialogs dialogs;
    testing::TempFolder files;
    std::unique_ptr<frmMain> window;
    // Points at the window's multi-file stage, so it is only valid while `window` lives.
    SplitStageSourceMulti* stage = nullptr;
};

TEST_F(FolderScanTest, TheHighlightedFolderCountsEveryRealFileAndGivesTheWindowBack) {
    // 130 files of 1024 bytes are 133,120 bytes, shown below as 130 kb.
    const std::string folder = MakeFolder("tree", 130, 1024);
    // Neither a link back up the tree nor a FIFO is counted.
    fs::create_directory_symlink("..", folder + "/up");
    // mkfifo must succeed, or the FIFO case would go untested.
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    stage->AddFolderFromCommandLine(folder);

    std::vector<std::string> captions;
    bool sawDisabledWindow = false;
    // On each pump while the progress window is up: checks that the main window is disabled with a
    // wait cursor, records the caption only when it changed, and tries to close the main window.
    prompter.OnDoEvents([&] {
        frmPrework* w = Prework();
        if (w == nullptr) return;
        sawDisabledWindow = !window->isEnabled() && window->cursor().shape() == Qt::WaitCursor;
        if (captions.empty() || captions.back() != w->lblSubCapt_->text().toStdString())
            captions.push_back(w->lblSubCapt_->text().toStdString());
        // The main window does not close under a running scan.
        EXPECT_FALSE(window->close());
    });
    Click(stage->cmdfSplitPanelFileItemDetailsCalcFolderSize_);
    EXPECT_TRUE(sawDisabledWindow);
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Counting files....", "Found 60 kb", "Found 120 kb"}));
    // The details count only the 130 regular files.
    EXPECT_EQ(Details(), folder + "\nFile folder\nContains 130 files totalling 130 kb");
    EXPECT_FALSE(stage->cmdfSplitPanelFileItemDetailsCalcFolderSize_->isVisible());
    EXPECT_TRUE(stage->FolderSizesStale()) << "one folder's size leaves the summary as it was";
    EXPECT_EQ(Prework(), nullptr);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(window->isVisible());
}

// One 2048-byte file, then five folders of four 10,240-byte files, 40 kb each.
TEST_F(FolderScanTest, ACancelledScanKeepsTheFinishedFoldersAndTheNextRunSkipsThem) {
    const std::string single = files.Write("notes.txt", std::string(2048, 'n'));
    stage->AddFileFromCommandLine(single);
    std::vector<std::string> folders;
    for (int i = 0; i < 5; ++i) folders.push_back(MakeFolder("f" + std::to_string(i), 4, 10240));
    for (const auto& f : folders) stage->AddFolderFromCommandLine(f);

    // Cancel as soon as the third folder may be cancelled.
    prompter.OnDoEvents([&] {
        frmPrework* w = Prework();
        // Clicks only once two folders are done and Cancel is enabled and lies within the window's
        // height.
        if (w != nullptr && stage->Selection().FolderSizes.Count() == 2 &&
            w->cmdCancel_->isEnabled() && w->height() > w->cmdCancel_->geometry().bottom())
            QTest::mouseClick(w->cmdCancel_, Qt::LeftButton);
    });
    Click(stage->cmdfSplitPanelFileListSummaryCalcFolderSizes_);
    // Finished folders are stored with a trailing "/".
    EXPECT_EQ(stage->Selection().FolderSizes.Keys(),
              (std::vector<std::string>{folders[0] + "/", folders[1] + "/"}));
    EXPECT_TRUE(stage->FolderSizesStale());
    EXPECT_EQ(Summary(), "1 individual file(s) totalling 2048 bytes\nand 5 folder(s) selected.");
    EXPECT_EQ(Prework(), nullptr);
    EXPECT_TRUE(window->isEnabled());

    // The finished folders are not read again: emptying one on disk changes nothing.
    fs::remove_all(folders[0]);
    // No more cancelling on the second run.
    prompter.OnDoEvents(nullptr);
    Click(stage->cmdfSplitPanelFileListSummaryCalcFolderSizes_);
    EXPECT_FALSE(stage->FolderSizesStale());
    // 5 folders of 4 files of 10,240 bytes are 204,800 bytes, 200 kb; with the 2048-byte file the
    // total is 202 kb.
    EXPECT_EQ(Summary(),
              "1 individual file(s) totalling 2048 bytes\n20 file(s) in 5 folder(s), "
              "totalling 200 kb\n\nTotal size of selection: 202 kb");
    EXPECT_FALSE(stage->cmdfSplitPanelFileListSummaryCalcFolderSizes_->isVisible());
    // The highlighted row (the last folder) shows what the scan found for it.
    EXPECT_EQ(Details(), folders[4] + "\nFile folder\nContains 4 files totalling 40 kb");

    // Removing a measured folder takes its size with it.
    stage->SplitList_->setCurrentItem(stage->SplitList_->topLevelItem(1));
    Click(stage->cmdSplitListRemove_);
    EXPECT_FALSE(stage->Selection().FolderSizes.Has(folders[0] + "/"));
    EXPECT_TRUE(stage->FolderSizesStale());
    EXPECT_EQ(Summary(), "1 individual file(s) totalling 2048 bytes\nand 4 folder(s) selected.");
}

TEST_F(FolderScanTest, ClosingTheProgressWindowCancelsAndUnreadableFilesAreReported) {
    const std::string folder = MakeFolder("locked", 3, 100);
    // Root ignores permission bits, so the unreadable file and its warning are only set up and
    // checked when not running as root.
    const bool root = ::geteuid() == 0;
    // With count 3 the files are README, inner/f1.dat and f2.dat; f2.dat gets no permissions at
    // all.
    if (!root) ::chmod((folder + "/f2.dat").c_str(), 0);
    stage->AddFolderFromCommandLine(folder);
    if (!root) prompter.Answer(Answer::OK);
    prompter.OnDoEvents([&] {
        // Closes the progress window once its bar has moved.
        if (frmPrework* w = Prework(); w != nullptr && w->PB_->value() > 0) w->close();
    });
    Click(stage->cmdfSplitPanelFileListSummaryCalcFolderSizes_);
    if (!root) {
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].title, "Problem opening certain files");
        EXPECT_EQ(prompter.boxes[0].text,
                  "1 files within the folder '" + folder +
                      "' could not be added - they may be in use by another process or you might "
                      "not have permission to access them. Folders containing these files are not "
                      "currently supported and if you continue you will probably encounter "
                      "problems later.");
        EXPECT_EQ(prompter.boxes[0].Icon(), mb::Exclamation);
    }
    // A scan ended by closing records no size for the folder.
    EXPECT_FALSE(stage->Selection().FolderSizes.Has(folder + "/"));
    EXPECT_TRUE(stage->FolderSizesStale());
    EXPECT_EQ(Prework(), nullptr);
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace
}  // namespace kb
