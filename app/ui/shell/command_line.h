#pragma once
// Reading the program's arguments: what they ask for (a split of the items before "-split",
// the assembler on one piece, the Assembler tab alone, the usage message, or nothing), before
// anything is handed to a wizard. Each argument is one item, whatever characters it holds;
// after "--" every argument is a path, even one that begins with "-". Paths keep their own
// letter case; the switches and the endings of piece names are recognised in any case.

#include <string>
#include <vector>

namespace kb {

struct CommandLinePlan {
    enum class Kind {
        Nothing,       // no arguments, or only "-debuglog"
        Split,         // items: the files and folders to split, as absolute paths
        AssemblerTab,  // the Assembler tab; assemblePath is the piece to load, or empty
        Usage,         // the usage message
    };
    Kind kind = Kind::Nothing;
    std::vector<std::string> items;
    std::string assemblePath;
};

// Decides what the arguments (without the program's own name) ask for and writes their two
// debug-log lines. Relative paths are made absolute against currentFolder.
CommandLinePlan PlanCommandLine(const std::vector<std::string>& arguments,
                                const std::string& currentFolder);

// The arguments as one line, for people to read (the debug log, the usage message): joined
// with blanks, an argument that holds a blank put in double quotes.
std::string CommandLineOf(const std::vector<std::string>& arguments);

// The usage message's text for a line as it was received.
std::string CommandLineUsageText(const std::string& commandLine);

}  // namespace kb
