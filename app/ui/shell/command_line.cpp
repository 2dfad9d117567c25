/*
 * Turns the program's arguments into a CommandLinePlan. PlanCommandLine drops the first
 * "-debuglog" before "--" and turns the rest into Items with ItemsOf. Decide then picks the kind
 * of plan and makes the paths absolute against the current folder. Decide needs at least one item,
 * and ItemsOf keeps no empty argument, so each item's text has a first character.
 */
#include "app/ui/shell/command_line.h"

#include <algorithm>
#include <cctype>

#include "app/core/debug_log.h"

namespace kb {

namespace {

// One argument as the plan reads it: after "--" an argument is a path, never a switch.
struct Item {
    std::string text;
    bool path = false;
};

std::string Lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsSwitch(const Item& item, const char* name) { return !item.path && Lower(item.text) == name; }

// The arguments without the first "-debuglog" that stands before "--".
std::vector<std::string> WithoutDebugLogSwitch(std::vector<std::string> arguments) {
    for (auto a = arguments.begin(); a != arguments.end() && *a != "--"; ++a) {
        if (Lower(*a) == "-debuglog") {
            // The break is needed because erase invalidates a, so the loop cannot go on with it;
            // only the first match is removed.
            arguments.erase(a);
            break;
        }
    }
    return arguments;
}

// An empty argument names nothing; the first "--" only marks the rest as paths.
std::vector<Item> ItemsOf(const std::vector<std::string>& arguments) {
    std::vector<Item> items;
    bool paths = false;
    for (const std::string& a : arguments) {
        // Only the first "--" is dropped; a later one becomes a path item.
        if (!paths && a == "--") {
            paths = true;
            continue;
        }
        if (!a.empty()) items.push_back({a, paths});
    }
    return items;
}

std::string Absolute(const std::string& path, const std::string& currentFolder) {
    if (path.empty() || path[0] == '/') return path;
    // A root folder adds no slash of its own: "x" in "/" gives "/x", and in "/home" gives
    // "/home/x".
    return (currentFolder == "/" ? "" : currentFolder) + "/" + path;
}

// A bare set cut by coreutils' split is numbered from 0: its first piece ends in ".000".
bool IsPieceName(const std::string& name) {
    const std::string lower = Lower(name);
    return EndsWith(lower, "frg") || EndsWith(lower, "001") || EndsWith(lower, ".000");
}

CommandLinePlan Decide(std::vector<Item> items, const std::string& currentFolder) {
    CommandLinePlan plan;
    // When the last item is "-split" and at least one item comes before it, the branch is skipped
    // and every other item is split. Otherwise, two items open the Assembler tab, with the first
    // as the piece only if the second is "-assemble". A leading switch gives Usage, and a single
    // piece name is loaded. Any other list gets "-split" appended and is split.
    if (!(IsSwitch(items.back(), "-split") && items.size() >= 2)) {
        if (items.size() == 2) {
            plan.kind = CommandLinePlan::Kind::AssemblerTab;
            if (IsSwitch(items[1], "-assemble"))
                plan.assemblePath = Absolute(items[0].text, currentFolder);
            return plan;
        }
        // text[0] exists because ItemsOf drops empty arguments.
        if (!items[0].path && items[0].text[0] == '-') {
            plan.kind = CommandLinePlan::Kind::Usage;
            return plan;
        }
        // Only one item can be a piece to assemble.
        if (items.size() == 1 && IsPieceName(items[0].text)) {
            plan.kind = CommandLinePlan::Kind::AssemblerTab;
            plan.assemblePath = Absolute(items[0].text, currentFolder);
            return plan;
        }
        items.push_back({"-split", false});
    }
    // The last item is the "-split" switch, so it is left out.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        // A switch among the items is no file or folder to split.
        if (IsSwitch(items[i], "-split") || IsSwitch(items[i], "-assemble")) {
            plan.items.clear();
            plan.kind = CommandLinePlan::Kind::Usage;
            return plan;
        }
        plan.items.push_back(Absolute(items[i].text, currentFolder));
    }
    plan.kind = CommandLinePlan::Kind::Split;
    return plan;
}

}  // namespace

std::string CommandLineOf(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& a : arguments) {
        if (!line.empty()) line += ' ';
        line += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
    }
    return line;
}

std::string CommandLineUsageText(const std::string& commandLine) {
    return "Invalid command line arguments passed - they will be ignored. Examples of correct "
           "usage....\rKestrelbinder.exe file1.txt folder file2.txt -split\rKestrelbinder.exe "
           "frag - 1.frg -assemble\rYou passed: " +
           commandLine;
}

CommandLinePlan PlanCommandLine(const std::vector<std::string>& arguments,
                                const std::string& currentFolder) {
    // Nothing is logged when there is no item. {"-debuglog"} alone still writes the first log
    // line, then returns Nothing at the second check.
    if (ItemsOf(arguments).empty()) return {};
    DebugLog("Command line parameters passed to EXE...." + CommandLineOf(arguments));
    const std::vector<std::string> rest = WithoutDebugLogSwitch(arguments);
    std::vector<Item> items = ItemsOf(rest);
    if (items.empty()) return {};
    DebugLog("Filename parameters after processing...." + CommandLineOf(rest));
    return Decide(std::move(items), currentFolder);
}

}  // namespace kb
