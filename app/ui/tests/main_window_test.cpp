/*
 * Tests for the main window frmMain, built against the fixture's host: its first layout, the tip
 * of the day between starts, tab switching and the tab events it sends to plug-ins, the close
 * prompt while a task runs, and the order of the unload steps. MainWindowTest adds two helpers.
 * Child looks up a widget by object name, and Pages turns the visibility of the four pages into a
 * short string. Tests that need plug-in events load a recorder plug-in and count the commands it
 * received. Prompts go to a ScriptedPrompter, which is given its answers in advance and keeps
 * every box shown.
 */
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <unistd.h>

#include "app/core/reg_access.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/ui/common/uc_progress_panel.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/shell/tip_of_the_day.h"
#include "app/ui/splitter/split_stage_source_multi.h"
#include "app/ui/splitter/split_wizard.h"
#include "app/ui/tests/ui_fixture.h"

namespace kb {
namespace {

using testing::ScriptedPrompter;
using testing::UiTest;

class MainWindowTest : public UiTest {
protected:
    // Looks a child up by object name. A missing one is reported with its name as a non-fatal
    // failure, and findChild's result is returned unchanged.
    template <class W>
    W* Child(frmMain& w, const char* name) {
        W* c = w.findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Which of the four pages are shown, in tab order.
    std::string Pages(frmMain& w) {
        // One character per page in the fixed order fWelcome, fSplitPanel, fAssPanel, fOptPanel:
        // 'x' when shown, '-' when hidden. For example, "-x--" means only the splitter page is
        // shown. isHidden reads each widget's own hidden flag, so this also works before the
        // window is shown.
        std::string shown;
        for (const char* name : {"fWelcome", "fSplitPanel", "fAssPanel", "fOptPanel"})
            shown += Child<QWidget>(w, name)->isHidden() ? '-' : 'x';
        return shown;
    }
};

TEST_F(MainWindowTest, CreationFillsTheWindow) {
    // The window is built but not shown, which is why isVisible is false here.
    frmMain w(&host);
    EXPECT_EQ(w.windowTitle(), "Tarnwolde Kestrelbinder 2003");
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.FormLoading);
    // A new window marks the multi-source stage's folder sizes as stale and starts the wizard at
    // stage 1.
    EXPECT_TRUE(w.SplitterWizard().fSplitStageSelectSourceMulti_->FolderSizesStale());
    EXPECT_EQ(w.SplitterWizard().Flow().SplitWizStage, 1);
    // Building the window registers its splitter with the host.
    EXPECT_EQ(host.PluginSplitter, &w.Splitter());

    // Each tab holds a caption to display and a key in its tab data. The keys are the names that
    // SelectTab and SelectedTabKey take and return.
    auto* tabs = Child<QTabBar>(w, "Tabs");
    ASSERT_EQ(tabs->count(), 4);
    const char* captions[] = {"Welcome", "SplitterWizard", "Assembler", "Configuration"};
    const char* keys[] = {"Frontpage", "Splitter", "Assembler", "Options"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_EQ(tabs->tabData(i).toString(), keys[i]);
        EXPECT_FALSE(tabs->tabIcon(i).isNull());
    }
    EXPECT_EQ(w.SelectedTabKey(), "Frontpage");
    EXPECT_EQ(Pages(w), "x---");
    EXPECT_EQ(Child<QLabel>(w, "lblVersion")->text(), "Version 4.0.0");
    // The help file is looked for in the fixture's home folder.
    EXPECT_EQ(w.HelpFile(), home.Path() + "/Kestrelbinder4.hlp");

    auto* presets = Child<QComboBox>(w, "cmbPreset");
    ASSERT_EQ(presets->count(), 5);
    EXPECT_EQ(presets->itemText(1), "1.38MB DSHD");
    EXPECT_EQ(presets->itemText(4), "100 Mb");
    EXPECT_TRUE(Child<QLabel>(w, "lblFragNamingHelp")
                    ->text()
                    .startsWith("You may use the following special symbols...\n%f = Name"));
    EXPECT_TRUE(Child<QLabel>(w, "lblCompressionInfo")->text().contains("\nIt does not work"));
    // The wizard opens on its intro stage, with its progress panel hidden.
    EXPECT_FALSE(Child<QWidget>(w, "fSplitStageIntro")->isHidden());
    EXPECT_TRUE(Child<QWidget>(w, "fSptProgPan")->isHidden());
    // These are presence checks only: Child records a failure for any name not found.
    for (const char* name :
         {"fSplitStageSelectSourceSingle", "fSplitStageSelectSourceMulti", "fSplitStageCmpEnc",
          "fSplitStageSelDest", "fSplitStageFragSize", "fSplitStageFragRange", "fOptGen",
          "fPluginMan", "PluginList", "lvStartupTasks", "WelcomeTabs", "OptTabs"})
        Child<QWidget>(w, name);
}

// The tip index outlives a window. A second window built in the same test shows the tip after the
// one the first window showed.
TEST_F(MainWindowTest, EachStartShowsTheFollowingTip) {
    {
        frmMain w(&host);
        EXPECT_EQ(Child<QLabel>(w, "lblTipContent")->text().toStdString(), TipOfTheDay::Tip(0));
    }
    frmMain w(&host);
    EXPECT_EQ(Child<QLabel>(w, "lblTipContent")->text().toStdString(), TipOfTheDay::Tip(1));
    // The front page's buttons step through the tips.
    QTest::mouseClick(Child<QWidget>(w, "cmdTipNext"), Qt::LeftButton);
    // Next and Previous each move one tip, so two clicks bring back tip 1.
    EXPECT_EQ(Child<QLabel>(w, "lblTipContent")->text().toStdString(), TipOfTheDay::Tip(2));
    QTest::mouseClick(Child<QWidget>(w, "cmdTipPrevious"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>(w, "lblTipContent")->text().toStdString(), TipOfTheDay::Tip(1));
}

TEST_F(MainWindowTest, TabChangesShowTheirPageAndBroadcastOncePerRealChange) {
    // The recorder plug-in is loaded enabled, so the window broadcasts tab events to it, and rec
    // exposes what it received.
    const std::string path = LoadEnabledRecorder("recorder.so");
    RecorderState* rec = Record(path);
    ASSERT_NE(rec, nullptr);
    frmMain w(&host);
    auto tabChanges = [&] { return Count(rec, PLUGIN_EVT_TAB_CHANGED); };

    w.SelectTab("Splitter");
    EXPECT_EQ(Pages(w), "-x--");
    EXPECT_TRUE(Child<QWidget>(w, "fSplitPanel")->isEnabled());
    EXPECT_EQ(tabChanges(), 1);
    // Selecting the tab already shown changes nothing and sends no event.
    w.SelectTab("Splitter");  // the tab already shown
    EXPECT_EQ(Pages(w), "-x--");
    EXPECT_EQ(tabChanges(), 1);

    // The window is shown so the tab bar is laid out and the clicks below land on real tab
    // rectangles.
    w.show();
    auto* tabs = Child<QTabBar>(w, "Tabs");
    // Clicking tab 1, which is already current, sends no event, so the count stays at 1.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(tabChanges(), 1);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(Pages(w), "--x-");
    EXPECT_EQ(tabChanges(), 2);
    w.SelectTab("Options");
    EXPECT_EQ(Pages(w), "---x");
    EXPECT_FALSE(Child<QWidget>(w, "fWelcome")->isEnabled());
    w.SelectTab("Frontpage");
    EXPECT_EQ(Pages(w), "x---");
    // One event per real change: Splitter, Assembler, Options, Frontpage makes 4.
    EXPECT_EQ(tabChanges(), 4);
    w.hide();
}

TEST_F(MainWindowTest, ClosingAsksOnlyWhileASplitIsBusy) {
    constexpr const char* kTitle = "Unable to exit cleanly";
    // Each row gives the busy flag, the mode passed to Form_QueryUnload, and whether a box is
    // expected. In every row with mode 1 no box is asked, even while busy.
    struct Case {
        bool busy;
        int mode;
        bool asks;
    };
    const Case cases[] = {
        {true, 0, true}, {true, 2, true}, {true, 1, false}, {false, 0, false}, {false, 2, false}};
    frmMain w(&host);
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        // An answer is queued only for rows that should ask. The check on the box count then
        // catches a box that is shown without being expected.
        if (c.asks) prompter.Answer(Answer::Cancel);
        w.SplitBusy = c.busy;
        bool cancel = false;
        w.Form_QueryUnload(cancel, c.mode);
        // Answering Cancel sets cancel, which keeps the window open.
        EXPECT_EQ(cancel, c.asks) << c.busy << c.mode;
        ASSERT_EQ(prompter.boxes.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(prompter.boxes[0].title, kTitle);
            // In an OK/Cancel box the second button is Cancel, so Cancel is the default.
            EXPECT_EQ(prompter.boxes[0].style, mb::OKCancel | mb::Exclamation | mb::DefaultButton2);
            EXPECT_TRUE(prompter.boxes[0].text.starts_with(
                "Kestrelbinder is currently performing a task."));
            EXPECT_TRUE(
                prompter.boxes[0].text.ends_with("Are you sure you want to try and exit now?"));
        }
    }
    // Answering OK while busy lets the close go ahead.
    ScriptedPrompter prompter;
    prompter.Answer(Answer::OK);
    w.SplitBusy = true;
    bool cancel = false;
    w.Form_QueryUnload(cancel, 0);
    EXPECT_FALSE(cancel);
}

// Closing the window while a task runs says how a Linux desktop ends a process that will not
// stop, naming this one's process id. A plain request to end (SIGTERM, which "kill" and the
// system monitor's End send) only closes the window once the task has stopped, so the advice
// is the forced end.
TEST_F(MainWindowTest, ClosingWhileBusySaysHowToEndTheProcessOnLinux) {
    frmMain w(&host);
    w.show();
    ScriptedPrompter prompter;
    prompter.Answer(Answer::Cancel);
    w.AssembleBusy = true;
    bool cancel = false;
    w.Form_QueryUnload(cancel, 0);  // the window's close button
    EXPECT_TRUE(cancel);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    // The text names this process's own id, so the expected text is built from getpid.
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(prompter.boxes[0].title, "Unable to exit cleanly");
    EXPECT_EQ(prompter.boxes[0].text,
              "Kestrelbinder is currently performing a task. If you close the program now "
              "unexpected problems may occur. If Kestrelbinder is gathering or compressing, you "
              "must end its process after exiting the main program as that task is normally "
              "uninterruptable: kill Kestrelbinder (process id " +
                  pid +
                  ") from the system "
                  "monitor, or enter \"kill -KILL " +
                  pid +
                  "\" in a terminal, as a plain request "
                  "to end waits for that task. If a cancel button is visible near the progress bar "
                  "you should use that first. Are you sure you want to try and exit now?");
    // With AssembleBusy still set, the window must still be visible after CloseUnattended and 50
    // ms of event processing.
    w.CloseUnattended();
    QTest::qWait(50);
    EXPECT_TRUE(w.isVisible()) << "a request to end waits while the task runs";
    w.AssembleBusy = false;
    w.hide();
}

TEST_F(MainWindowTest, UnloadTellsTickedPluginsRestoresTheWindowAndLogs) {
    const std::string ticked = LoadEnabledRecorder("ticked.so");
    const std::string unticked = LoadEnabledRecorder("unticked.so");
    // The last field of each row is its ticked flag. Only the first plug-in is ticked, although
    // both are loaded enabled.
    host.PluginList.Add(1, PluginRow{"Ticked", "", ticked, "", "", "", 0, true});
    host.PluginList.Add(2, PluginRow{"Unticked", "", unticked, "", "", "", 0, false});
    // Turns on the debug log so the lifecycle lines checked at the end get written.
    DebugLogEnabled = true;
    {
        frmMain w(&host);
        w.show();
        int32_t r = 0, s = 0;
        // A plug-in asks, through the host callback, to receive the main window's messages. r and
        // s are the callback's output values.
        ASSERT_EQ(host.PluginHostCallbackAddress()(PLUGIN_CB_SUBCLASS_MAIN_WINDOW, nullptr, nullptr,
                                                   &r, &s),
                  PLUGIN_OK);
        // Both recorders return 1 for window messages. The close must still run, restore the
        // window procedure (OldWindowProc back to 0) and send HOST_CLOSING only to the ticked
        // plug-in.
        Record(ticked)->windowResult = 1;
        Record(unticked)->windowResult = 1;
        w.close();
        EXPECT_EQ(host.OldWindowProc, 0);
        EXPECT_EQ(Count(Record(ticked), PLUGIN_EVT_HOST_CLOSING), 1);
        EXPECT_EQ(Count(Record(unticked), PLUGIN_EVT_HOST_CLOSING), 0);
    }
    // Released, the window has every slot unloaded.
    EXPECT_EQ(Record(ticked), nullptr);
    EXPECT_EQ(Record(unticked), nullptr);
    // The lines are matched exactly as the window writes them.
    const std::vector<std::string> expected = {
        "Form_Initialize entered",      "Form_Load entered",      "Form_Load finished",
        "Form_Initialize finsished",    "Form_Unload started",    "Disabling subclassing",
        "Removing all temporary files", "Form_Unload finished",   "Form_Terminate started",
        "ShutdownAllPlugins() called",  "Form_Terminate finished"};
    // Keeps only the expected lines, in logged order. Other log lines in between do not matter,
    // but a missing, repeated or reordered line makes the comparison fail.
    std::vector<std::string> seen;
    for (const std::string& line : LogLines())
        if (std::find(expected.begin(), expected.end(), line) != expected.end())
            seen.push_back(line);
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace kb
