// What the arguments ask for, in their Linux form: each argument is one item, paths keep their
// case, relative paths are made absolute, "-debuglog" is cut only as an item of its own, and
// after "--" nothing is a switch.
#include <gtest/gtest.h>

#include "app/core/debug_log.h"
#include "app/ui/shell/command_line.h"
#include "app/ui/tests/ui_fixture.h"

namespace kb {
namespace {

using Kind = CommandLinePlan::Kind;
using Items = std::vector<std::string>;

TEST(CommandLine, PlansEachFormOfLine) {
    struct Case {
        Items args;
        Kind kind;
        Items items;
        std::string assemble;
    } cases[] = {
        {{}, Kind::Nothing, {}, ""},
        {{"", ""}, Kind::Nothing, {}, ""},
        {{"--"}, Kind::Nothing, {}, ""},
        {{"-DebugLog"}, Kind::Nothing, {}, ""},
        {{"-debuglog", "-debuglog"}, Kind::Usage, {}, ""},
        {{"/Data/Report.TXT"}, Kind::Split, {"/Data/Report.TXT"}, ""},
        {{"/d/my file.bin", "", "/d/Folder", "-split"},
         Kind::Split, {"/d/my file.bin", "/d/Folder"}, ""},
        {{"/d/-debuglog-notes", "-debuglog", "-split"}, Kind::Split, {"/d/-debuglog-notes"}, ""},
        {{"-debuglog-notes.txt", "-split"}, Kind::Split, {"/work/here/-debuglog-notes.txt"}, ""},
        {{"rel/file.bin", "-split"}, Kind::Split, {"/work/here/rel/file.bin"}, ""},
        {{"/d/s.frg"}, Kind::AssemblerTab, {}, "/d/s.frg"},
        {{"/d/Piece.001", "-Assemble"}, Kind::AssemblerTab, {}, "/d/Piece.001"},
        {{"/d/t1 pieces/p - 1.frg"}, Kind::AssemblerTab, {}, "/d/t1 pieces/p - 1.frg"},
        {{"/d/t1 pieces/Big.001"}, Kind::AssemblerTab, {}, "/d/t1 pieces/Big.001"},
        // A bare set numbered from 0 starts at ".000"; a name merely ending in the digits does not.
        {{"/d/my big.bin.000"}, Kind::AssemblerTab, {}, "/d/my big.bin.000"},
        {{"/d/Big.000", "-assemble"}, Kind::AssemblerTab, {}, "/d/Big.000"},
        {{"/d/year2000"}, Kind::Split, {"/d/year2000"}, ""},
        {{"/d/p - 1.frg", "-split"}, Kind::Split, {"/d/p - 1.frg"}, ""},
        {{"/d/my file.frg.txt"}, Kind::Split, {"/d/my file.frg.txt"}, ""},
        {{"/d/a", "/d/b"}, Kind::AssemblerTab, {}, ""},
        {{"-assemble", "/d/s.frg"}, Kind::AssemblerTab, {}, ""},
        {{"/d/a.frg", "/d/b.frg", "/d/c.frg"},
         Kind::Split, {"/d/a.frg", "/d/b.frg", "/d/c.frg"}, ""},
        {{"-split"}, Kind::Usage, {}, ""},
        {{"/d/a", "/d/b", "/d/c", "-assemble"}, Kind::Usage, {}, ""},
        {{"/d/a", "-split", "-split"}, Kind::Usage, {}, ""},
        {{"-x", "/d/a", "/d/b"}, Kind::Usage, {}, ""},
        // Each argument is one item, whatever it holds: quotes are part of the name.
        {{"say \"hi\" now.txt", "\"/d/b", "x\"", "-split"}, Kind::Split,
         {"/work/here/say \"hi\" now.txt", "/work/here/\"/d/b", "/work/here/x\""}, ""},
        {{"\"/d/unclosed"}, Kind::Split, {"/work/here/\"/d/unclosed"}, ""},
        {{"é ñ.frg"}, Kind::AssemblerTab, {}, "/work/here/é ñ.frg"},
        // After "--" every argument is a path, even one spelled as a switch.
        {{"--", "-notes.txt"}, Kind::Split, {"/work/here/-notes.txt"}, ""},
        {{"--", "-split"}, Kind::Split, {"/work/here/-split"}, ""},
        {{"--", "-x.001"}, Kind::AssemblerTab, {}, "/work/here/-x.001"},
        {{"--", "/d/a", "-DEBUGLOG", "--", "-assemble", "-split"}, Kind::Split,
         {"/d/a", "/work/here/-DEBUGLOG", "/work/here/--", "/work/here/-assemble",
          "/work/here/-split"},
         ""},
        {{"-debuglog", "--", "/d/a", "-debuglog", "/d/b"}, Kind::Split,
         {"/d/a", "/work/here/-debuglog", "/d/b"}, ""},
        {{"/d/a", "/d/b", "--", "-split"}, Kind::Split, {"/d/a", "/d/b", "/work/here/-split"}, ""},
        {{"/d/a", "--", "-split"}, Kind::AssemblerTab, {}, ""},
    };
    for (const Case& c : cases) {
        const CommandLinePlan plan = PlanCommandLine(c.args, "/work/here");
        EXPECT_EQ(plan.kind, c.kind) << CommandLineOf(c.args);
        EXPECT_EQ(plan.items, c.items) << CommandLineOf(c.args);
        EXPECT_EQ(plan.assemblePath, c.assemble) << CommandLineOf(c.args);
    }
}

TEST(CommandLine, UsageTextQuotesTheLineAsReceived) {
    EXPECT_EQ(CommandLineUsageText("-SPLIT -debuglog"),
              "Invalid command line arguments passed - they will be ignored. Examples of correct "
              "usage....\rKestrelbinder.exe file1.txt folder file2.txt -split\r"
              "Kestrelbinder.exe frag - 1.frg -assemble\rYou passed: -SPLIT -debuglog");
}

class CommandLineLog : public testing::UiTest {};

TEST_F(CommandLineLog, WritesTheLineAsReceivedAndAfterTheSwitchIsCut) {
    DebugLogEnabled = true;
    PlanCommandLine({"/d/my A.bin", "-DEBUGLOG", "-split"}, "/");
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Command line parameters passed to EXE....\"/d/my A.bin\" -DEBUGLOG -split");
    EXPECT_EQ(lines[1], "Filename parameters after processing....\"/d/my A.bin\" -split");
}

}  // namespace
}  // namespace kb
