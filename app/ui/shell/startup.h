#pragma once
// The program's start: the debug-log switch, the installed version, the splash, the main
// window, the plug-ins, and the command line handed to the window.

#include <memory>
#include <string>
#include <vector>

#include "app/ui/shell/command_line.h"

namespace kb {

class frmMain;

// The wizard's default naming template, set at start-up.
extern std::string DefaultNamingTemplate;
// The arguments the program was started with, without its own name, each as it was given.
extern std::vector<std::string> ProgramArguments;

// The program's arguments once Qt has taken its own options out of `remaining`: Qt must not
// see those after "--", where every argument is a path, so from the first "--" on they come
// from `given`, the arguments as the program received them.
std::vector<std::string> ArgumentsAfterQt(const std::vector<std::string>& given,
                                          const std::vector<std::string>& remaining);

// Runs the start-up and returns the shown main window; the caller runs the event loop and
// then releases the window. pauseMs is the splash pause (2000 ms; tests pass 0).
std::unique_ptr<frmMain> Main(const std::vector<std::string>& arguments, int pauseMs = 2000);

}  // namespace kb
