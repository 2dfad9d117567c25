// What the arguments ask for, in their Linux form: each argument is one item, paths keep their
// case, relative paths are made absolute, "-debuglog" is cut only as an item of its own, and
// after "--" nothing is a switch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/core/debug_log.h"
#include "app/ui/shell/command_line.h"
#include "app/ui/tests/ui_fixture.h"

namespace kb {
namespace {

using Kind = CommandLinePlan::Kind;
using Items = std::vector<std::string>;

// A command line and what it plans.
struct LineCase {
    // Each name becomes the suffix of a test's name through the lambda at the instantiation, so it
    // must be unique and made only of letters, digits and underscores.
    const char* name;
    // The arguments as received, one string per argument, without the program's own name.
    Items args;
    Kind kind;
    // The absolute paths the plan should list; empty whenever the expected kind is not Split, as
    // for TwoFilesWithoutASwitch.
    Items items;
    // The piece the plan should open for joining; empty when there is none, so an AssemblerTab
    // case like TheAssembleSwitchFirst opens the tab with no piece chosen.
    std::string assemble;
};

// gtest uses this to print a parameter in failure messages, so a failing case shows the command
// line rather than the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << CommandLineOf(c.args); }

// Relative items are made absolute against "/work/here", the folder passed to PlanCommandLine
// below: "rel/file.bin" is expected as "/work/here/rel/file.bin", while "/d/a" stays as it is.
const LineCase kLines[] = {
    {"NoArguments", {}, Kind::Nothing, {}, ""},
    {"EmptyArguments", {"", ""}, Kind::Nothing, {}, ""},
    {"OnlyTheEndOfSwitches", {"--"}, Kind::Nothing, {}, ""},
    {"OnlyTheLogSwitch", {"-DebugLog"}, Kind::Nothing, {}, ""},
    {"TheLogSwitchTwice", {"-debuglog", "-debuglog"}, Kind::Usage, {}, ""},
    {"OneFileKeepsItsCase", {"/Data/Report.TXT"}, Kind::Split, {"/Data/Report.TXT"}, ""},
    {"AFileAndAFolderToSplitAnEmptyItemSkipped",
     {"/d/my file.bin", "", "/d/Folder", "-split"},
     Kind::Split,
     {"/d/my file.bin", "/d/Folder"},
     ""},
    {"APathHoldingTheLogSwitch",
     {"/d/-debuglog-notes", "-debuglog", "-split"},
     Kind::Split,
     {"/d/-debuglog-notes"},
     ""},
    {"ARelativeNameStartingLikeTheLogSwitch",
     {"-debuglog-notes.txt", "-split"},
     Kind::Split,
     {"/work/here/-debuglog-notes.txt"},
     ""},
    {"ARelativePathIsMadeAbsolute",
     {"rel/file.bin", "-split"},
     Kind::Split,
     {"/work/here/rel/file.bin"},
     ""},
    {"AnOwnFormatPiece", {"/d/s.frg"}, Kind::AssemblerTab, {}, "/d/s.frg"},
    {"APieceWithTheAssembleSwitch",
     {"/d/Piece.001", "-Assemble"},
     Kind::AssemblerTab,
     {},
     "/d/Piece.001"},
    {"AnOwnFormatPieceInAFolderWithSpaces",
     {"/d/t1 pieces/p - 1.frg"},
     Kind::AssemblerTab,
     {},
     "/d/t1 pieces/p - 1.frg"},
    {"ABarePieceInAFolderWithSpaces",
     {"/d/t1 pieces/Big.001"},
     Kind::AssemblerTab,
     {},
     "/d/t1 pieces/Big.001"},
    // A bare set numbered from 0 starts at ".000"; a name merely ending in the digits does not.
    {"ABarePieceZero", {"/d/my big.bin.000"}, Kind::AssemblerTab, {}, "/d/my big.bin.000"},
    {"ABarePieceZeroWithTheAssembleSwitch",
     {"/d/Big.000", "-assemble"},
     Kind::AssemblerTab,
     {},
     "/d/Big.000"},
    {"ANameEndingInDigits", {"/d/year2000"}, Kind::Split, {"/d/year2000"}, ""},
    {"APieceWithTheSplitSwitch", {"/d/p - 1.frg", "-split"}, Kind::Split, {"/d/p - 1.frg"}, ""},
    {"ANameHoldingThePieceEnding", {"/d/my file.frg.txt"}, Kind::Split, {"/d/my file.frg.txt"}, ""},
    {"TwoFilesWithoutASwitch", {"/d/a", "/d/b"}, Kind::AssemblerTab, {}, ""},
    {"TheAssembleSwitchFirst", {"-assemble", "/d/s.frg"}, Kind::AssemblerTab, {}, ""},
    {"ThreePiecesAreFilesToSplit",
     {"/d/a.frg", "/d/b.frg", "/d/c.frg"},
     Kind::Split,
     {"/d/a.frg", "/d/b.frg", "/d/c.frg"},
     ""},
    {"OnlyTheSplitSwitch", {"-split"}, Kind::Usage, {}, ""},
    {"ThreeFilesWithTheAssembleSwitch", {"/d/a", "/d/b", "/d/c", "-assemble"}, Kind::Usage, {}, ""},
    {"TheSplitSwitchTwice", {"/d/a", "-split", "-split"}, Kind::Usage, {}, ""},
    {"AnUnknownSwitch", {"-x", "/d/a", "/d/b"}, Kind::Usage, {}, ""},
    // Each argument is one item, whatever it holds: quotes are part of the name.
    {"QuotesArePartOfTheName",
     {"say \"hi\" now.txt", "\"/d/b", "x\"", "-split"},
     Kind::Split,
     {"/work/here/say \"hi\" now.txt", "/work/here/\"/d/b", "/work/here/x\""},
     ""},
    {"AnUnclosedQuote", {"\"/d/unclosed"}, Kind::Split, {"/work/here/\"/d/unclosed"}, ""},
    {"ANonAsciiPieceName", {"é ñ.frg"}, Kind::AssemblerTab, {}, "/work/here/é ñ.frg"},
    // After "--" every argument is a path, even one spelled as a switch.
    {"ANameSpelledAsASwitchAfterTheEnd",
     {"--", "-notes.txt"},
     Kind::Split,
     {"/work/here/-notes.txt"},
     ""},
    {"TheSplitSwitchAfterTheEnd", {"--", "-split"}, Kind::Split, {"/work/here/-split"}, ""},
    {"APieceSpelledAsASwitchAfterTheEnd",
     {"--", "-x.001"},
     Kind::AssemblerTab,
     {},
     "/work/here/-x.001"},
    {"EverythingAfterTheEndIsAPath",
     {"--", "/d/a", "-DEBUGLOG", "--", "-assemble", "-split"},
     Kind::Split,
     {"/d/a", "/work/here/-DEBUGLOG", "/work/here/--", "/work/here/-assemble", "/work/here/-split"},
     ""},
    {"TheLogSwitchAfterTheEndIsAPath",
     {"-debuglog", "--", "/d/a", "-debuglog", "/d/b"},
     Kind::Split,
     {"/d/a", "/work/here/-debuglog", "/d/b"},
     ""},
    {"ThreeFilesOneAfterTheEnd",
     {"/d/a", "/d/b", "--", "-split"},
     Kind::Split,
     {"/d/a", "/d/b", "/work/here/-split"},
     ""},
    {"TwoFilesOneAfterTheEnd", {"/d/a", "--", "-split"}, Kind::AssemblerTab, {}, ""},
};

class EachFormOfLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(EachFormOfLine, IsPlanned) {
    const LineCase& c = GetParam();
    // The working folder is passed in, not read from the process, so the expected absolute paths
    // stay the same on any machine.
    const CommandLinePlan plan = PlanCommandLine(c.args, "/work/here");
    // Each expectation also prints the command line, so a failure names the line it came from as
    // well as the field that differs.
    EXPECT_EQ(plan.kind, c.kind) << CommandLineOf(c.args);
    EXPECT_EQ(plan.items, c.items) << CommandLineOf(c.args);
    EXPECT_EQ(plan.assemblePath, c.assemble) << CommandLineOf(c.args);
}

// IsPlanned runs once for each entry of kLines, and each run is named after its case, for example
// CommandLine/EachFormOfLine.IsPlanned/NoArguments.
INSTANTIATE_TEST_SUITE_P(CommandLine, EachFormOfLine, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

// The usage text separates its lines with "\r" and quotes the line it is given unchanged, so
// "-SPLIT" keeps its capitals there.
TEST(CommandLine, UsageTextQuotesTheLineAsReceived) {
    EXPECT_EQ(CommandLineUsageText("-SPLIT -debuglog"),
              "Invalid command line arguments passed - they will be ignored. Examples of correct "
              "usage....\rKestrelbinder.exe file1.txt folder file2.txt -split\r"
              "Kestrelbinder.exe frag - 1.frg -assemble\rYou passed: -SPLIT -debuglog");
}

class CommandLineLog : public testing::UiTest {};

TEST_F(CommandLineLog, WritesTheLineAsReceivedAndAfterTheSwitchIsCut) {
    // Turns the debug log on, so that PlanCommandLine writes the two lines checked below.
    DebugLogEnabled = true;
    // The plan itself is not checked here, only what was logged; with "/" as the working folder,
    // the items, already absolute, stay as given.
    PlanCommandLine({"/d/my A.bin", "-DEBUGLOG", "-split"}, "/");
    const auto lines = LogLines();
    // Exactly two lines: the line as it was received, then the line once the log switch is cut.
    ASSERT_EQ(lines.size(), 2u);
    // The argument holding a space is quoted, and "-DEBUGLOG" keeps its capitals as typed.
    EXPECT_EQ(lines[0],
              "Command line parameters passed to EXE....\"/d/my A.bin\" -DEBUGLOG -split");
    // "-DEBUGLOG" is cut although it differs in case from "-debuglog", while "-split" stays, so
    // only the log switch is taken out before the line is processed.
    EXPECT_EQ(lines[1], "Filename parameters after processing....\"/d/my A.bin\" -split");
}

}  // namespace
}  // namespace kb
