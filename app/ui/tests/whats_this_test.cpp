// "What's This?" on a right click: the menu, the topic it opens, and nothing on other clicks.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ui/common/help.h"
#include "app/ui/common/whats_this.h"
#include "app/ui/options/opt_gen_frame.h"
#include "app/ui/options/options_page.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/splitter/split_stage_cmp_enc.h"
#include "app/ui/splitter/split_stage_frag_size.h"
#include "app/ui/splitter/split_stage_intro.h"
#include "app/ui/splitter/split_stage_sel_dest.h"
#include "app/ui/splitter/split_stage_source_multi.h"
#include "app/ui/splitter/split_stage_source_single.h"
#include "app/ui/splitter/split_wizard.h"
#include "app/ui/tests/ui_fixture.h"

namespace kb {
namespace {

// SetUp writes the pages for topics 1002 and 1023 so that a chosen topic has a page to show.
// TearDown resets the menu chooser and the help window so that neither carries over into the next
// test.
class WhatsThisTest : public testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The Help folder has to exist first: an ofstream opened in a missing folder just fails,
        // and writes nothing.
        std::filesystem::create_directories(home.File("Help"));
        // Each page's body is "<p>Topic N</p>", so Shown() later reads it as "Topic N".
        for (int topic : {1002, 1023})
            std::ofstream(home.File("Help/" + std::to_string(topic) + ".html"))
                << "<p>Topic " << topic << "</p>";
    }
    void TearDown() override {
        // The chooser is installed through a free function, so it outlives the test body. Clearing
        // it keeps a lambda that captures the test's locals by reference from running after those
        // locals are gone.
        SetWhatsThisMenuChooser(nullptr);
        // Deleting a null pointer does nothing, so this also holds when no topic was opened.
        delete HelpWindow();
        UiTest::TearDown();
    }
    // Trimming the plain text makes "<p>Topic 1002</p>" compare as "Topic 1002". The result is
    // empty when there is no help document.
    std::string Shown() const {
        return HelpDocument() ? HelpDocument()->toPlainText().trimmed().toStdString() : "";
    }
};

TEST_F(WhatsThisTest, RightClickOffersTheControlsTopic) {
    QWidget page;
    auto* desktop = new QPushButton("Desktop", &page);
    auto* bare = new QRadioButton("Disable formatting", &page);
    SetWhatsThisTopic(desktop, 1002);
    SetWhatsThisTopic(bare, 1023);
    page.show();

    // The lambda reads choose on each call, so setting it to true later changes the answer without
    // installing a new chooser.
    int menus = 0;
    QWidget* targetWhileOpen = nullptr;
    bool choose = false;
    // The chooser receives the menu, and its return value decides whether "What's This?" is taken.
    // False closes the menu with nothing shown.
    SetWhatsThisMenuChooser([&](QMenu& menu) {
        ++menus;
        // The target is recorded while the menu is open, because it is cleared once the menu
        // closes, as checked after the click.
        targetWhileOpen = WhatsThisTarget();
        EXPECT_EQ(menu.actions().at(0)->text(), "What's This?");
        return choose;
    });

    QTest::mouseClick(desktop, Qt::LeftButton);
    EXPECT_EQ(menus, 0) << "a left click opens no menu";

    QTest::mouseClick(desktop, Qt::RightButton);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(targetWhileOpen, desktop);
    EXPECT_EQ(WhatsThisTarget(), nullptr);
    EXPECT_EQ(HelpWindow(), nullptr) << "closing the menu shows nothing";

    // From here the first action is taken, so each right click opens the clicked control's own
    // topic. The click on bare shows the topic follows the control, not the previous click.
    choose = true;
    QTest::mouseClick(desktop, Qt::RightButton);
    EXPECT_EQ(Shown(), "Topic 1002");
    QTest::mouseClick(bare, Qt::RightButton);
    EXPECT_EQ(Shown(), "Topic 1023");
}

// A right click that reaches the window as the system delivers it: a text box asks for its own
// edit menu on the press, and the help menu is offered in its place.
TEST_F(WhatsThisTest, ATextBoxOffersHelpInPlaceOfItsEditMenu) {
    // Topic 1013 is written only for this test, alongside the fixture's two pages.
    std::ofstream(home.File("Help/1013.html")) << "<p>Topic 1013</p>";
    QWidget page;
    page.resize(300, 80);
    auto* edit = new QLineEdit("%f - %n.frg", &page);
    // A fixed geometry gives the edit a known centre to click at through the window.
    edit->setGeometry(10, 10, 200, 24);
    SetWhatsThisTopic(edit, 1013);
    page.show();
    // The click is sent to the window handle, so the window must be exposed first for the event to
    // arrive as the system would deliver it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    int menus = 0;
    SetWhatsThisMenuChooser([&](QMenu& menu) {
        ++menus;
        EXPECT_EQ(WhatsThisTarget(), edit);
        EXPECT_EQ(menu.actions().at(0)->text(), "What's This?");
        return true;
    });
    // The point is in page coordinates, since the edit's parent is the page. The press goes
    // through the window, including the context-menu request the line edit would answer with its
    // own edit menu.
    QTest::mouseClick(page.windowHandle(), Qt::RightButton, {}, edit->geometry().center());
    // Any edit menu that opened would be the active popup. It is closed before the check so that a
    // failure does not leave it open.
    QWidget* editMenu = QApplication::activePopupWidget();
    if (editMenu != nullptr) editMenu->close();
    EXPECT_EQ(editMenu, nullptr);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(Shown(), "Topic 1013");
    EXPECT_EQ(WhatsThisTarget(), nullptr);
}

// Every control that offers right-click help has its topic, and the topic is shipped.
TEST_F(WhatsThisTest, TheWindowsControlsCarryTheirTopics) {
    frmMain w(&host);
    SplitWizard& s = w.SplitterWizard();
    // Each pair is a control and the topic it must carry. Topics 1002 and 1003 are shared by a
    // destination button and a source button.
    const std::pair<QWidget*, int> expected[] = {
        {s.fSplitStageSelDest_->chkUseFreespaceInstead_, 1001},
        {s.fSplitStageSelDest_->cmdFragDestDesktop_, 1002},
        {s.fSplitStageSelectSourceSingle_->cmdSingleSplitDesktop_, 1002},
        {s.fSplitStageSelDest_->cmdFragDestMyDocs_, 1003},
        {s.fSplitStageSelectSourceSingle_->cmdSingleSplitMyDocs_, 1003},
        {s.fSplitStageSelDest_->cmdFragDestMkdir_, 1004},
        {s.fSplitStageSelectSourceSingle_->cmdSingleSplitComDlg_, 1005},
        {s.fSplitStageIntro_->optSplitSingleFile_, 1006},
        {s.fSplitStageIntro_->optSplitMultiFile_, 1007},
        {s.fSplitStageFragSize_->txtFragNamingTemplate_, 1013},
        {s.fSplitStageSelectSourceMulti_->cmdfSplitPanelFileListSummaryCalcFolderSizes_, 1020},
        {s.fSplitStageSelectSourceMulti_->cmdfSplitPanelFileItemDetailsCalcFolderSize_, 1021},
        {s.fSplitStageCmpEnc_->optFileFormatting_[0], 1022},
        {s.fSplitStageCmpEnc_->optFileFormatting_[1], 1023},
        {s.fSplitStageCmpEnc_->chkUseCompression_, 1026},
        {w.Options().fOptGen_->sldOptGenSegSize_, 1027},
    };
    for (const auto& [control, topic] : expected) {
        // The object name in the failure message identifies which control has the wrong topic.
        EXPECT_EQ(WhatsThisTopic(control), topic) << control->objectName().toStdString();
        // The page is looked up in the build's bin/Help folder, so a topic set in code with no
        // page shipped fails here.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(KB_UI_BINARY_DIR) + "/bin/Help/" +
                                                     std::to_string(topic) + ".html"))
            << topic;
    }
}

}  // namespace
}  // namespace kb
