/*
 * Startup is checked from the argument helpers up to the whole program. Command lines are joined
 * with quoting, and names after "--" are recovered from the arguments Qt strips. One test runs
 * Main with two listed plug-ins to check three things: load completion reaches only the ticked
 * one, it arrives after the window is shown and before arguments are handled, and the debug log
 * keeps its order. Other tests start the built program from a shell with tricky names, run without
 * the log switch to see the registry version rewritten, and autoload the plug-ins of the built
 * program folder.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/core/reg_access.h"
#include "app/pluginhost/plugin_autoload.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/shell/startup.h"
#include "app/ui/tests/ui_fixture.h"
#include "platform/process_start.h"

namespace kb {
namespace {

using testing::UiTest;

// Arguments are joined with single spaces, only those holding a blank are wrapped in double
// quotes, and an empty list gives "".
TEST(CommandLineOf, JoinsArgumentsQuotingThoseWithBlanks) {
    EXPECT_EQ(CommandLineOf({}), "");
    EXPECT_EQ(CommandLineOf({"-debuglog"}), "-debuglog");
    EXPECT_EQ(CommandLineOf({"/home/a/My File.bin", "-split"}), "\"/home/a/My File.bin\" -split");
}

// Qt takes its own options out of the arguments, even after "--" (as "-reverse" and "-style x"
// below): there the names come back as the program was given them.
TEST(ArgumentsAfterQt, KeepsEveryNameAfterTheDoubleDash) {
    const std::vector<std::string> given = {"-reverse", "a.txt", "--",         "-reverse",
                                            "-style",   "x",     "b \"c\".txt"};
    const std::vector<std::string> leftByQt = {"a.txt", "--", "b \"c\".txt"};
    // Before "--" the result keeps what Qt left, so the leading "-reverse" is gone. After "--" it
    // takes the names as given, so "-reverse", "-style" and "x" come back.
    EXPECT_EQ(ArgumentsAfterQt(given, leftByQt),
              (std::vector<std::string>{"a.txt", "--", "-reverse", "-style", "x", "b \"c\".txt"}));
    // Without "--", Qt's removal stands.
    EXPECT_EQ(ArgumentsAfterQt({"-reverse", "a"}, {"a"}), (std::vector<std::string>{"a"}));
}

class StartupTest : public UiTest {
protected:
    // A program folder with two plug-ins listed: the first enabled, the second not.
    void LayOutProgramFolder() {
        // Two copies of the recorder plug-in under different names, so each keeps its own record.
        enabledPath = CopyRecorder(home.File("Plugins"), "enabled.so");
        disabledPath = CopyRecorder(home.File("Plugins"), "disabled.so");
        // Each entry is "1" or "0" directly followed by the plug-in's path, lines end in CRLF, and
        // "~end~" closes the list after the header lines.
        home.Write("Plugins/Plugins.lst",
                   "#Created by: Tarnwolde Kestrelbinder 4.0\r\n"
                   "#It is not recommended that you try to modify this file.\r\n"
                   "#If you want to reset the plugin list delete this file instead.\r\n"
                   "1" +
                       enabledPath + "\r\n0" + disabledPath + "\r\n~end~\r\n");
    }
    size_t LinePosition(const std::vector<std::string>& lines, const std::string& line) {
        // Gives lines.size() when the line is absent, which callers treat as not found.
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    }

    std::string enabledPath, disabledPath;
};

struct LoadCompleteProbe {
    bool visible = false;
    // Starts true, so a hook that never inspects the log cannot pass the check that arguments were
    // not yet handled.
    bool argumentsHandled = true;
    bool seen = false;
};

TEST_F(StartupTest, LoadCompleteGoesToTickedRowsAfterShowingAndBeforeArguments) {
    LayOutProgramFolder();
    // Watch the enabled plug-in's 310 from inside: is the window up, are arguments handled?
    static LoadCompleteProbe probe;
    probe = LoadCompleteProbe{};
    static std::string logFile;
    logFile = home.File("KxDebugLog.txt");

    std::unique_ptr<frmMain> window;
    {
        // Opening the enabled plug-in here first lets the test hook it before Main loads it:
        // the loader hands Main the same instance.
        void* keep = dlopen(enabledPath.c_str(), RTLD_NOW);
        ASSERT_NE(keep, nullptr);
        auto* rec = static_cast<RecorderState*>(dlsym(keep, RECORDER_STATE_SYMBOL));
        // The hook sees every command and acts only on load completion. It then looks up the main
        // window by object name and reads the debug log written so far to see whether argument
        // handling has begun.
        rec->hook = [](int32_t cmd, void*) {
            if (cmd != PLUGIN_EVT_LOAD_COMPLETE) return;
            probe.seen = true;
            QWidget* w = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "frmMain") w = top;
            probe.visible = w != nullptr && w->isVisible();
            std::string log = testing::ReadAll(logFile);
            probe.argumentsHandled = log.find("Handling arguments") != std::string::npos;
        };
        window = Main({"-DebugLog"}, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(probe.seen);
        EXPECT_TRUE(probe.visible);
        EXPECT_FALSE(probe.argumentsHandled);
        // The enabled plug-in is told once; the disabled one is still loaded, since it has a
        // record, but is never told.
        EXPECT_EQ(Count(rec, PLUGIN_EVT_LOAD_COMPLETE), 1);
        ASSERT_NE(Record(disabledPath), nullptr);
        EXPECT_EQ(Count(Record(disabledPath), PLUGIN_EVT_LOAD_COMPLETE), 0);
        // Rows of the plug-in list are numbered from 1.
        ASSERT_EQ(window->Plugins().PluginList.Count(), 2);
        EXPECT_TRUE(window->Plugins().PluginList.Ticked(1));
        EXPECT_FALSE(window->Plugins().PluginList.Ticked(2));
        // The hook is cleared before closing, so shutdown events do not reach the probe. The
        // test's own library handle is dropped only after the window is gone.
        rec->hook = nullptr;
        window->close();
        window.reset();
        dlclose(keep);
    }

    EXPECT_EQ(DefaultNamingTemplate, "%f - %n.frg");
    EXPECT_EQ(RegReadString(platform::HKEY_CURRENT_USER,
                            "Software\\Tarnwolde Kestrelbinder\\Installation", "Version"),
              "4.0.0");

    const std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log[0].starts_with("----Program startup ")) << log[0];
    EXPECT_TRUE(log[0].ends_with("----"));
    // The second line names the folder the program runs from, which is the test's home.
    EXPECT_EQ(log[1], "Running from: " + home.Path());
    const char* order[] = {"Form_Initialize entered",
                           "Form_Load entered",
                           "Form_Load finished",
                           "Form_Initialize finsished",
                           "Performing plug-in subsystem initialization",
                           "Loading plug-ins",
                           "Informing plugins of load completion",
                           "Handling arguments",
                           "Main() finished successfully",
                           "Form_Unload started",
                           "Removing all temporary files",
                           "Form_Unload finished",
                           "Form_Terminate started",
                           "ShutdownAllPlugins() called",
                           "Form_Terminate finished"};
    // Each line must be present and must come after the one before. Because last starts at 0, the
    // first entry must also follow the banner. find gives the first occurrence of a repeated line.
    size_t last = 0;
    for (const char* line : order) {
        const size_t at = LinePosition(log, line);
        ASSERT_LT(at, log.size()) << line;
        EXPECT_GT(at, last) << line;
        last = at;
    }
}

// The program itself, started from a shell with names that Qt would take for its own options
// ("-reverse", "-style" or "-platform" with the name after it) and that hold quotes and
// accents: after "--" every name comes through as it was given, Qt acts on none of them (a
// platform named by a file would end the program), and no box stands in the way of the start.
TEST_F(StartupTest, TheProgramTakesEveryNameAfterTheDoubleDashAsGiven) {
    testing::TempFolder work;
    const std::vector<std::string> names = {"-reverse", "-style", "-platform", "say \"hi\" ñ.txt"};
    // Each name is made a real file in the work folder.
    for (const std::string& name : names) work.Write(name, "x");
    // The shell takes the work folder as $0, changes into it, and execs the program with the rest,
    // so the names are relative to that folder.
    std::vector<std::string> argv = {
        "sh", "-c", "cd \"$0\" && exec \"$@\"", work.Path(), KB_PROGRAM, "-debuglog", "--"};
    argv.insert(argv.end(), names.begin(), names.end());
    const pid_t pid = platform::StartProcess(argv);
    ASSERT_GT(pid, 0);
    const std::string logFile = home.File("KxDebugLog.txt");
    bool started = false;
    // Polls the log up to 300 × 100 ms = 30 s for the line Main writes on success.
    for (int i = 0; i < 300 && !started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string log = testing::ReadAll(logFile);
        started = log.find("Main() finished successfully") != std::string::npos;
    }
    ::kill(pid, SIGTERM);
    // SIGTERM first; if the program has not exited within 10 s, SIGKILL, then another wait to
    // collect it.
    if (!platform::WaitProcess(pid, 10000)) {
        ::kill(pid, SIGKILL);
        platform::WaitProcess(pid, -1);
    }
    // Checked only after the process is stopped, so a failure leaves no program running.
    ASSERT_TRUE(started) << testing::ReadAll(logFile);
    const std::vector<std::string> log = LogLines();
    // "--" itself is kept, each name comes through unchanged, and only the name with blanks is
    // wrapped in quotes; its inner quotes stay as they are.
    const std::string line =
        "Filename parameters after processing....-- -reverse -style -platform "
        "\"say \"hi\" ñ.txt\"";
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << testing::ReadAll(logFile);
}

TEST_F(StartupTest, VersionIsRewrittenAndNoLogWithoutTheSwitch) {
    // An older version is stored first, so the later check shows startup writing the current one.
    std::string old = "3.9.0";
    RegWriteString(platform::HKEY_CURRENT_USER, "Software\\Tarnwolde Kestrelbinder\\Installation",
                   "Version", old);
    // No "Plugins" folder at all: the program starts without plug-ins.
    auto window = Main({"some file.bin"}, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Plugins().PluginList.Count(), 0);
    EXPECT_EQ(ProgramArguments, std::vector<std::string>{"some file.bin"});
    window->close();
    window.reset();
    // Without -DebugLog nothing is logged.
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(RegReadString(platform::HKEY_CURRENT_USER,
                            "Software\\Tarnwolde Kestrelbinder\\Installation", "Version"),
              "4.0.0");
}

TEST_F(StartupTest, TheBuiltProgramFolderListsTeaEnabled) {
    const char* binary = KB_UI_BINARY_DIR;
    // The program-home variable points at the build output, so autoload reads the plug-in list
    // that the build lays out there.
    testing::ScopedEnv shipped("KESTRELBINDER_HOME", std::string(binary) + "/bin");
    AutoloadPlugins(host);
    ASSERT_EQ(host.PluginList.Count(), 1);
    // The one row is TEA Encryption, and it is ticked.
    EXPECT_EQ(host.PluginList.Row(1).text, "TEA Encryption");
    EXPECT_TRUE(host.PluginList.Ticked(1));
    EXPECT_TRUE(std::filesystem::is_directory(std::string(binary) + "/bin/Unfinished Tasks"));
}

}  // namespace
}  // namespace kb
