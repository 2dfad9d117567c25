/*
 * Runs the program's start-up in a fixed order. It records the arguments and the debug-log switch,
 * shows the splash, writes the version to the registry, pauses, and seeds Rnd. It then creates the
 * main window, initialises and autoloads plug-ins from inside their folder, and replaces the
 * splash with the window. Finally it tells each ticked plug-in that loading is complete and lets
 * the window handle the arguments. DefaultNamingTemplate and ProgramArguments are globals set here
 * for other code to read.
 */
#include "app/ui/shell/startup.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "app/core/debug_log.h"
#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/prompter.h"
#include "app/core/reg_access.h"
#include "app/core/version.h"
#include "app/pluginhost/plugin_autoload.h"
#include "app/pluginhost/plugin_list_file.h"
#include "app/pluginhost/plugin_rows.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/shell/frm_splash.h"
#include "app/ui/shell/rnd.h"
#include "platform/program_folder.h"

#include <QApplication>
#include <QDir>

namespace kb {

std::string DefaultNamingTemplate;
std::vector<std::string> ProgramArguments;

namespace {

// The date and time in the system's own format.
std::string Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[128];
    // strftime returns 0 when the text does not fit in 128 bytes or comes out empty; the log then
    // gets an empty date.
    if (std::strftime(text, sizeof text, "%x %X", &local) == 0) return "";
    return text;
}

}  // namespace

// For example, given {"-reverse", "a", "--", "-reverse"}, Qt takes the first "-reverse" and
// remaining is {"a"}. qtEnd is then remaining's end, and the result is {"a", "--", "-reverse"},
// with the "--" itself kept.
std::vector<std::string> ArgumentsAfterQt(const std::vector<std::string>& given,
                                          const std::vector<std::string>& remaining) {
    const auto qtEnd = std::find(remaining.begin(), remaining.end(), "--");
    const auto givenEnd = std::find(given.begin(), given.end(), "--");
    std::vector<std::string> arguments(remaining.begin(), qtEnd);
    arguments.insert(arguments.end(), givenEnd, given.end());
    return arguments;
}

std::unique_ptr<frmMain> Main(const std::vector<std::string>& arguments, int pauseMs) {
    ProgramArguments = arguments;
    DebugLogEnabled = CommandLineAsksForDebugLog(CommandLineOf(arguments));
    DebugLog("----Program startup " + Now() + "----");
    DebugLog("Running from: " + platform::ProgramFolder());
    DefaultNamingTemplate = "%f - %n.frg";

    auto splash = std::make_unique<frmSplash>();
    splash->show();
    splash->repaint();
    // Lets the splash paint before the slower steps that follow.
    QCoreApplication::processEvents();

    std::string version = VersionText();
    RegWriteString(platform::HKEY_CURRENT_USER, "Software\\Tarnwolde Kestrelbinder\\Installation",
                   "Version", version);
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    Randomize();

    auto window = std::make_unique<frmMain>();
    window->CloseOnSignals();

    // Plug-ins are loaded from inside their folder, so that a plug-in finds its own files
    // there. An installation without that folder simply starts without changing into it.
    const std::string pluginFolder = PluginFolder();
    const bool changed = QDir(QString::fromStdString(pluginFolder)).exists();
    if (changed) ChangeToFolder(pluginFolder);
    DebugLog("Performing plug-in subsystem initialization");
    PluginHost& plugins = window->Plugins();
    plugins.InitPluginSystem();
    DebugLog("Loading plug-ins");
    AutoloadPlugins(plugins);
    // Only a folder that was changed into is restored.
    if (changed) RestoreFolder(false);

    splash.reset();
    window->show();

    DebugLog("Informing plugins of load completion");
    DoEvents();
    // The plug-in list counts from 1 while commands number plug-ins from 0, so list entry n is
    // sent command index n - 1.
    for (int n = 1; n <= plugins.PluginList.Count(); ++n)
        if (plugins.PluginList.Ticked(n))
            plugins.SendPluginCommand(static_cast<int16_t>(n - 1), PLUGIN_EVT_LOAD_COMPLETE);

    DebugLog("Handling arguments");
    // Arguments are handled last, once the window is shown and the plug-ins have been told that
    // loading is complete.
    window->HandleArguments();
    DebugLog("Main() finished successfully");
    return window;
}

}  // namespace kb
