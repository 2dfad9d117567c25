// The configuration page as a user meets it: the general options with their buttons, slider
// and stored values across a restart, and the plug-in manager's list and buttons driving real
// test plug-ins.
#define KB_TEST_PLUGIN_DIR KB_UI_TEST_PLUGIN_DIR
#include "app/pluginhost/tests/plugin_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

#include "app/core/active_splitter.h"
#include "app/core/reg_access.h"
#include "app/core/testing/scripted_dialogs.h"
#include "app/core/testing/temp_folder.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/pluginhost/plugin_tables.h"
#include "app/ui/assembler/uc_assembler.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/plugin_host_callback.h"
#include "app/ui/options/opt_gen_frame.h"
#include "app/ui/options/options_page.h"
#include "app/ui/options/plugin_man_frame.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/tests/ui_fixture.h"

namespace kb {
namespace {

using testing::ScriptedDialogs;
using testing::ScriptedPrompter;

// Reads a string value under the key where the options are stored. A value that was never written
// reads as empty, which the tests use to check that nothing was saved.
std::string Stored(const char* value) {
    return RegReadString(HKEY_CURRENT_USER, "Software\\Tarnwolde\\Kestrelbinder", value);
}

class OptionsPageTest : public testing::UiTest {
protected:
    // The window is released first, before the base fixture's own teardown runs, because it was
    // built against the fixture's host.
    void TearDown() override {
        window.reset();
        UiTest::TearDown();
    }
    // Each call builds a new window and so destroys any earlier one. The tests use this to stand
    // for a restart. The window is shown, switched to Options, and its general frame is returned.
    OptGenFrame& Open() {
        window = std::make_unique<frmMain>(&host);
        window->show();
        window->SelectTab("Options");
        return *window->Options().fOptGen_;
    }
    // Which of Reset to defaults, Save and Revert are enabled.
    static std::string Buttons(const OptGenFrame& f) {
        std::string s;
        for (const QPushButton* b : {f.cmdOptGenReset_, f.cmdOptGenOK_, f.cmdOptGenCancel_})
            s += b->isEnabled() ? 'x' : '-';
        return s;
    }
    // The segment size as held by the splitter and by the assembler panel. The slider is expected
    // to set both.
    int32_t SplitterSegment() { return window->Splitter().SegmentSize; }
    int32_t AssemblerSegment() { return window->fAssPanel()->SegmentSize(); }

    // A real temporary folder that the Browse dialog can return.
    testing::TempFolder folders;
    std::unique_ptr<frmMain> window;
};

TEST_F(OptionsPageTest, FirstRunShowsTheDefaultsAndTheSliderSetsBothSegmentSizes) {
    OptGenFrame& f = Open();
    EXPECT_EQ(f.txtOptGenDirSource_->text(), "");
    EXPECT_EQ(f.txtOptGenDirDest_->text(), "");
    // The pairs shown here fit bytes = 1024 << position: 8 gives 262144 (256 kb), 11 gives
    // 2097152, 5 gives 32768, and Home gives 16 kb.
    EXPECT_EQ(f.sldOptGenSegSize_->value(), 8);
    EXPECT_EQ(f.lblOptGenSegSizeAmount_->text(), "256 kb");
    EXPECT_EQ(Buttons(f), "---");
    EXPECT_EQ(SplitterSegment(), 262144);
    EXPECT_EQ(AssemblerSegment(), 262144);

    // Checked first, because key clicks on a disabled or hidden slider would do nothing and the
    // checks below would fail for the wrong reason.
    ASSERT_TRUE(f.sldOptGenSegSize_->isEnabled());
    ASSERT_TRUE(f.sldOptGenSegSize_->isVisible());
    // End moves the slider to its highest position, 11.
    QTest::keyClick(f.sldOptGenSegSize_, Qt::Key_End);
    EXPECT_EQ(f.sldOptGenSegSize_->value(), 11);
    EXPECT_EQ(f.lblOptGenSegSizeAmount_->text(), "2048 kb");
    EXPECT_EQ(SplitterSegment(), 2097152);
    EXPECT_EQ(AssemblerSegment(), 2097152);
    // Any change enables all three buttons, but the store stays untouched until Save.
    EXPECT_EQ(Buttons(f), "xxx");
    EXPECT_EQ(Stored("SegmentSize"), "");  // only Save writes

    // Dragging shows the size in the slider's tip.
    f.sldOptGenSegSize_->setSliderDown(true);
    f.sldOptGenSegSize_->setSliderPosition(5);
    f.sldOptGenSegSize_->setSliderDown(false);
    EXPECT_EQ(f.sldOptGenSegSize_->toolTip(), "32 kb");
    EXPECT_EQ(SplitterSegment(), 32768);

    // While a split runs the new size waits until it has ended.
    window->SplitBusy = true;
    // While busy, the label follows the slider, but both segment sizes keep 32768.
    QTest::keyClick(f.sldOptGenSegSize_, Qt::Key_Home);
    EXPECT_EQ(f.lblOptGenSegSizeAmount_->text(), "16 kb");
    EXPECT_EQ(SplitterSegment(), 32768);
    EXPECT_EQ(AssemblerSegment(), 32768);
    window->SplitBusy = false;
    // Once the assembler panel reports it is no longer busy, the waiting size of 16384 reaches
    // both the splitter and the assembler.
    window->fAssPanel()->onBusy(false);
    EXPECT_EQ(SplitterSegment(), 16384);
    EXPECT_EQ(AssemblerSegment(), 16384);

    ScriptedPrompter p;
    p.Answer(Answer::OK);
    QTest::mouseClick(f.cmdOptGenSegSizeDescription_, Qt::LeftButton);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Segment buffer size help");
}

TEST_F(OptionsPageTest, BrowseClearSaveRestartResetAndRevert) {
    {
        OptGenFrame& f = Open();
        ScriptedDialogs dialogs;
        ScriptedPrompter p;
        // The dialogs answer in order: two folder choices, then a cancelled one. The first choice
        // has a trailing "/", which the field drops.
        dialogs.ChooseFolder(folders.Path() + "/").ChooseFolder("/").Cancel();
        QTest::mouseClick(f.cmdOptGenDirSourceSet_, Qt::LeftButton);
        QTest::mouseClick(f.cmdOptGenDirDestSet_, Qt::LeftButton);
        EXPECT_EQ(f.txtOptGenDirSource_->text().toStdString(), folders.Path());
        EXPECT_EQ(f.txtOptGenDirDest_->text(), "/");  // the root keeps its "/"
        // The second request comes from the destination's Browse button.
        EXPECT_EQ(dialogs.folderRequests[1].title,
                  "Select the folder to make the default destination...");
        QTest::mouseClick(f.cmdOptGenOK_, Qt::LeftButton);
        // After Save, only Reset stays enabled.
        EXPECT_EQ(Buttons(f), "x--");
        // A cancelled Browse changes nothing but still enables the buttons.
        QTest::mouseClick(f.cmdOptGenDirSourceSet_, Qt::LeftButton);
        EXPECT_EQ(f.txtOptGenDirSource_->text().toStdString(), folders.Path());
        EXPECT_EQ(Buttons(f), "xxx");

        // Clear asks with an OK/Cancel box. The queued OK lets it clear only the source field.
        p.Answer(Answer::OK);
        QTest::mouseClick(f.cmdOptGenDirSourceClear_, Qt::LeftButton);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Clear default source directory");
        EXPECT_EQ(p.boxes[0].style, mb::Exclamation | mb::OKCancel);
        EXPECT_EQ(f.txtOptGenDirSource_->text(), "");
        EXPECT_EQ(f.txtOptGenDirDest_->text(), "/");
        QTest::keyClick(f.sldOptGenSegSize_, Qt::Key_End);
        QTest::mouseClick(f.cmdOptGenOK_, Qt::LeftButton);
        EXPECT_EQ(Stored("SegmentSize"), "11");
        // A cleared source is stored as a single space and reads back as " " after the restart.
        EXPECT_EQ(Stored("DefaultSource"), " ");
        EXPECT_EQ(Stored("DefaultDest"), "/");
    }
    SCOPED_TRACE("after a restart");
    OptGenFrame& f = Open();
    EXPECT_EQ(f.txtOptGenDirSource_->text(), " ");
    EXPECT_EQ(f.txtOptGenDirDest_->text(), "/");
    EXPECT_EQ(f.sldOptGenSegSize_->value(), 11);
    EXPECT_EQ(SplitterSegment(), 2097152);
    EXPECT_EQ(AssemblerSegment(), 2097152);
    // A reopened window starts from the saved values, with only Reset enabled.
    EXPECT_EQ(Buttons(f), "x--");

    ScriptedPrompter p;
    p.Answer(Answer::OK);
    // Reset confirms with a box and loads the defaults without saving them. Reset is then
    // disabled, and Save and Revert are enabled.
    QTest::mouseClick(f.cmdOptGenReset_, Qt::LeftButton);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Settings reset");
    EXPECT_EQ(f.txtOptGenDirDest_->text(), "");
    EXPECT_EQ(SplitterSegment(), 262144);
    EXPECT_EQ(Buttons(f), "-xx");
    // Revert brings back the stored values: destination "/", position 11, 2097152 bytes. It shows
    // no box of its own.
    QTest::mouseClick(f.cmdOptGenCancel_, Qt::LeftButton);  // Revert: no further box
    EXPECT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(f.txtOptGenDirDest_->text(), "/");
    EXPECT_EQ(f.sldOptGenSegSize_->value(), 11);
    EXPECT_EQ(AssemblerSegment(), 2097152);
    EXPECT_EQ(Buttons(f), "x--");
}

// Each plug-in type has a picture of its own in the list; types that share an image key share
// the picture, and none is the plain plug-in picture of a row still being added.
TEST_F(OptionsPageTest, EachPluginTypeShowsItsOwnPicture) {
    // Types 0 to 7 plus -1. Each row stores the icon key PluginTypeIconKey gives for its type.
    const int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    std::vector<std::string> keys;
    for (int32_t type : types) {
        keys.push_back(PluginTypeIconKey(type));
        host.PluginList.Add(static_cast<int>(keys.size()),
                            PluginRow{"Plug-in", keys.back(), "/opt/lib" + keys.back() + ".so",
                                      PluginTypeText(type), "Yes", "CompatExcellent", 0, true});
    }
    Open();
    QTreeWidget* list = window->Options().fPluginMan_->PluginList_;
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(keys.size()));
    auto image = [list](int row) {
        return list->topLevelItem(row)->icon(0).pixmap(16, 16).toImage();
    };
    // The generic plug-in icon, which no typed row may show.
    const QImage plain = icons::Icon(icons::Kind::Plugin).pixmap(16, 16).toImage();
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(image(static_cast<int>(i)).isNull()) << keys[i];
        EXPECT_NE(image(static_cast<int>(i)), plain) << keys[i];
        // Compares every pair once: two rows' pictures must be equal exactly when their icon keys
        // are equal.
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_EQ(image(static_cast<int>(i)) == image(static_cast<int>(j)), keys[i] == keys[j])
                << keys[i] << " and " << keys[j];
    }
}

class PluginManagerPageTest : public testing::PluginHostTest {
protected:
    // Creates the Plugins folder in the temporary home, then points KESTRELBINDER_HOME and
    // KESTRELBINDER_REGISTRY at the temporary folders. The ScopedEnv members keep these settings
    // for the whole test.
    void SetUp() override {
        PluginHostTest::SetUp();
        std::filesystem::create_directories(home.File("Plugins"));
        home_ = std::make_unique<testing::ScopedEnv>("KESTRELBINDER_HOME", home.Path());
        registry_ = std::make_unique<testing::ScopedEnv>("KESTRELBINDER_REGISTRY", registry.Path());
    }
    void TearDown() override {
        window.reset();
        PluginHostTest::TearDown();
    }
    // Sets the scripted name together with its length.
    void Name(TestPluginScript& s, const char* name) {
        s.name = name;
        s.nameLen = static_cast<uint32_t>(std::strlen(name));
    }
    // Queues the test plug-in file for the file dialog, then presses Add, which opens that dialog.
    void Add(int i) {
        dialogs.ChooseFile(testing::TestPlugin("scripted" + std::to_string(i)));
        QTest::mouseClick(page->cmdAddPlugin_, Qt::LeftButton);
    }
    // Rows are counted from 1 here, as SelectedRow counts them.
    QTreeWidgetItem* Item(int row) { return page->PluginList_->topLevelItem(row - 1); }
    // Clicks the middle of the row, as a user would. ASSERT_EQ here only ends this helper, not the
    // test that called it.
    void Highlight(int row) {
        QTreeWidget* list = page->PluginList_;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(Item(row)).center());
        ASSERT_EQ(page->SelectedRow(), row);
    }
    // Counts how often the host sent cmd to the plug-in in slot plugin. Slots count from 0, so
    // Sent(1, ...) means the second row, Watcher.
    int Sent(int plugin, int cmd) const {
        int n = 0;
        for (const auto& [p, c] : PluginHostTest::Sent()) n += p == plugin && c == cmd;
        return n;
    }

    testing::TempFolder home;
    testing::TempFolder registry;
    ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> window;
    PluginManFrame* page = nullptr;

private:
    std::unique_ptr<testing::ScopedEnv> home_;
    std::unique_ptr<testing::ScopedEnv> registry_;
};

TEST_F(PluginManagerPageTest, AddTickUntickConfigureAndRemoveThroughTheWidgets) {
    // The write* flags make each script report the value set next to them: Padlock its type,
    // Watcher its mask, Old its compatibility.
    TestPluginScript& padlock = Script(0);
    Name(padlock, "Padlock");
    padlock.type = PLUGIN_TYPE_ENCRYPTOR;
    padlock.writeType = 1;
    TestPluginScript& watcher = Script(1);
    Name(watcher, "Watcher");
    watcher.mask = PLUGIN_RES_WINDOW_MESSAGES;
    watcher.writeMask = 1;
    watcher.configurable = 1;
    TestPluginScript& old = Script(2);
    Name(old, "Old");
    old.compat = PLUGIN_COMPAT_BAD;
    old.writeCompat = 1;
    old.reason = "It needs version 9.";
    window = std::make_unique<frmMain>(&host);
    window->show();
    window->SelectTab("Options");
    QTabBar* tabs = window->Options().OptTabs_;
    // The second options tab holds the plug-in manager.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    page = window->Options().fPluginMan_;
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->lblSelectedPlugin_->text(), "Nothing selected.");
    EXPECT_FALSE(page->cmdConfigPlugin_->isEnabled());

    for (int i : {0, 1, 2}) Add(i);
    ASSERT_EQ(page->PluginList_->topLevelItemCount(), 3);
    EXPECT_EQ(Item(1)->text(1), "Encryptor");
    // The plug-in's name is also kept in the item's data under Qt::UserRole + 1.
    EXPECT_EQ(Item(1)->data(0, Qt::UserRole + 1).toString(), "Padlock");
    EXPECT_EQ(Item(3)->text(2), "No");
    std::string ticks;
    for (int row : {1, 2, 3}) ticks += Item(row)->checkState(0) == Qt::Checked ? 'x' : '-';
    // An incompatible plug-in is added unticked, while the others are ticked.
    EXPECT_EQ(ticks, "xx-");
    // Watcher, in slot 1, asked for window messages, so it becomes the plug-in that receives them.
    EXPECT_EQ(host.SubclassPluginIndex, 1);
    // The last row added is highlighted with its reason.
    EXPECT_EQ(page->SelectedRow(), 3);
    EXPECT_TRUE(page->lblSelectedPlugin_->text().endsWith("It needs version 9."));
    EXPECT_FALSE(page->cmdConfigPlugin_->isEnabled());

    // Ticking the incompatible plug-in is refused.
    prompter.Answer(Answer::OK);
    // Changing the check state runs the page's tick handler, just as a click would.
    Item(3)->setCheckState(0, Qt::Checked);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Incompatibility detected");
    EXPECT_EQ(Item(3)->checkState(0), Qt::Unchecked);

    // Watcher is configurable, so highlighting it enables Configure. The press sends CONFIGURE to
    // slot 1.
    Highlight(2);
    ASSERT_TRUE(page->cmdConfigPlugin_->isEnabled());
    QTest::mouseClick(page->cmdConfigPlugin_, Qt::LeftButton);
    EXPECT_EQ(Sent(1, PLUGIN_CMD_CONFIGURE), 1);

    // Unticking the plug-in that receives the window's messages gives them back first.
    int32_t r = 0, s = 0;
    // The window procedure is handed over first, so that unticking has something to give back.
    ASSERT_EQ(
        host.PluginHostCallbackAddress()(PLUGIN_CB_SUBCLASS_MAIN_WINDOW, nullptr, nullptr, &r, &s),
        PLUGIN_OK);
    ASSERT_NE(host.OldWindowProc, 0);
    Item(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(host.OldWindowProc, 0);
    EXPECT_EQ(Sent(1, PLUGIN_EVT_DISABLED), 1);

    // Remove moves the rows below up with their slots.
    Highlight(1);
    QTest::mouseClick(page->cmdDelPlugin_, Qt::LeftButton);
    ASSERT_EQ(page->PluginList_->topLevelItemCount(), 2);
    EXPECT_EQ(Item(1)->text(0), "Watcher");
    EXPECT_EQ(host.PluginCount, 2);
    EXPECT_EQ(host.GetPluginString(0, PLUGIN_CMD_GET_NAME), "Watcher");
    EXPECT_TRUE(page->lblSelectedPlugin_->text().startsWith("Watcher"));

    // Without a highlighted row Remove and Configure do nothing.
    page->PluginList_->setCurrentItem(nullptr);
    QTest::mouseClick(page->cmdDelPlugin_, Qt::LeftButton);
    EXPECT_EQ(page->PluginList_->topLevelItemCount(), 2);
    EXPECT_FALSE(page->cmdConfigPlugin_->isEnabled());

    // Each pass removes whatever is in row 1, which empties the list.
    for (int row : {1, 1}) {
        Highlight(row);
        QTest::mouseClick(page->cmdDelPlugin_, Qt::LeftButton);
    }
    EXPECT_EQ(page->PluginList_->topLevelItemCount(), 0);
    EXPECT_EQ(page->lblSelectedPlugin_->text(), "Nothing selected.");
    EXPECT_TRUE(page->imgSelectedPlugin_->isHidden());
}

}  // namespace
}  // namespace kb
