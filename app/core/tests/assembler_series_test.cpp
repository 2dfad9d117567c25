// Which files a bare series is joined from, and what its pieces' lengths tell: a piece 0 of
// another file beside a series numbered from 1, and pieces cut short.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/core/active_assembler.h"
#include "app/core/series_checks.h"
#include "app/core/testing/row_name.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/testing/test_bytes.h"
#include "app/core/tests/assembler_join_fixture.h"
#include "app/core/tests/assembler_listener_fake.h"
#include "app/core/tests/series_fixtures.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::JoinAndStop;
using testing::RandomString;
using testing::ReadAll;
using testing::ScriptedAssemblerListener;
using testing::ScriptedPrompter;
using testing::TempFolder;

// Cuts `data` into "<name>.NNN" pieces in `dir` with coreutils' split and its `options`.
void CoreutilsSplit(const TempFolder& dir, const std::string& name, const std::string& data,
                    const std::string& options) {
    dir.Write(name, data);
    const std::string cmd = "cd '" + dir.Path() + "' && split " + options + " '" + name + "' '" +
                            name + ".' && rm '" + name + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

struct Join {
    TempFolder src;
    TempFolder dest;
    ScriptedAssemblerListener events;
    ActiveAssembler a;
    Join() { a.SetListener(&events); }
    int16_t Run(const std::string& first) {
        a.SetFileToAssemble(first);
        a.SetDestinationFolder(dest.Path());
        a.SegmentSize = 1024;
        std::string d = dest.Path();
        return a.Assemble(d);
    }
};

struct PieceZeroCase {
    const char* what;
    const char* split;      // coreutils' split options; nullptr: an own-format series
    const char* strayZero;  // written as big.bin.000 after the split, or nullptr
    const char* chosen;
    int32_t format;  // as the join ends
};

void PrintTo(const PieceZeroCase& c, std::ostream* out) { *out << c.what; }

const PieceZeroCase kPieceZeroCases[] = {
    {"stray, series from 1, piece 1 chosen", "-b 3000 --numeric-suffixes=1 -a 3", "stray",
     "big.bin.001", FragmentFormatCode::Raw},
    {"stray, series from 1, a later piece chosen", "-b 3000 --numeric-suffixes=1 -a 3", "stray",
     "big.bin.003", FragmentFormatCode::Raw},
    {"in front of an own-format piece 1", nullptr, "stray", "big.bin.000",
     FragmentFormatCode::Format4},
    {"series from 0", "-b 3000 -d -a 3", nullptr, "big.bin.002", FragmentFormatCode::Raw},
    {"series from 0, two pieces", "-b 6000 -d -a 3", nullptr, "big.bin.001",
     FragmentFormatCode::Raw},
    {"series from 0, in equal parts", "-n 3 -d -a 3", nullptr, "big.bin.000",
     FragmentFormatCode::Raw},
    {"series from 0, in two equal parts", "-n 2 -d -a 3", nullptr, "big.bin.001",
     FragmentFormatCode::Raw},
};

// A piece 0 starts the series only when it plainly belongs to it; a stray one (another file's
// piece beside a series numbered from 1, bare or of the own format) is left out when another
// piece is chosen, and in front of the own format even when it is chosen; a series numbered
// from 0 keeps its piece 0.
class APieceZero : public ::testing::TestWithParam<PieceZeroCase> {};

TEST_P(APieceZero, JoinsOnlyWhenItPlainlyBelongs) {
    const PieceZeroCase& c = GetParam();
    const std::string data = RandomString(10001, 31);  // odd: equal parts leave a remainder
    const std::string stray = RandomString(5000, 32);
    ScriptedPrompter p;
    Join j;
    if (c.split != nullptr) {
        CoreutilsSplit(j.src, "big.bin", data, c.split);
    } else {
        testing::Format4Options o;
        o.name = "big.bin";
        o.tmpl = "%f.%x.%N";
        o.firstData = o.data = 3000;
        testing::WriteFormat4Series(j.src, data, o, testing::Dotted3("big.bin"));
    }
    if (c.strayZero != nullptr) j.src.Write("big.bin.000", stray);
    ASSERT_EQ(j.Run(j.src.File(c.chosen)), 0);
    EXPECT_EQ(j.a.BigFile, j.dest.File("big.bin"));
    EXPECT_TRUE(ReadAll(j.a.BigFile) == data);
    EXPECT_EQ(j.a.LastFileFormatUsed, c.format);
    EXPECT_TRUE(j.a.Flaws().None());
    EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
    if (c.strayZero != nullptr) {
        EXPECT_TRUE(ReadAll(j.src.File("big.bin.000")) == stray);
    }
}

INSTANTIATE_TEST_SUITE_P(AssemblerSeriesStart, APieceZero, ::testing::ValuesIn(kPieceZeroCases),
                         testing::RowNamed());

// A series numbered from 0 whose pieces differ in length (cut by lines) keeps its piece 0 when
// that is the piece chosen: the user has named it as the series' first.
TEST(AssemblerSeriesStart, APieceZeroChosenStartsTheSeries) {
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += "line " + std::to_string(i) + "\n";
    ScriptedPrompter p;
    Join j;
    CoreutilsSplit(j.src, "log.txt", lines, "-l 50 -d -a 3");  // 391 and 401 bytes
    ASSERT_EQ(j.Run(j.src.File("log.txt.000")), 0);
    EXPECT_EQ(ReadAll(j.dest.File("log.txt")), lines);
    EXPECT_TRUE(j.a.Flaws().None());
    EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
}

struct ShortCase {
    const char* what;
    const char* split;
    const char* cut;  // the piece cut, or nullptr
    int64_t length;   // its length then
    std::vector<int32_t> shortPieces;
};

void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.what; }

const ShortCase kShortCases[] = {
    {"whole", "-b 3000", nullptr, 0, {}},
    {"a middle piece cut short", "-b 3000", "big.bin.002", 1500, {2}},
    {"a middle piece one byte short", "-b 3000", "big.bin.002", 2999, {2}},
    {"an empty middle piece", "-b 3000", "big.bin.003", 0, {3}},
    {"shorter than the last piece only", "-b 3000", "big.bin.003", 999, {3}},
    // A split may be told to make its first piece smaller.
    {"a smaller first piece", "-b 3000", "big.bin.001", 2000, {}},
    {"in equal parts, the last holding the rest", "-n 3", nullptr, 0, {}},
};

// A middle piece of a bare series shorter than a piece after it (a copy still running, a
// damaged piece) or empty is a flaw of the join, which still runs to its end. A last piece that
// holds the remainder of a series cut into equal parts makes no piece short.
class AShortOrEmptyPiece : public ::testing::TestWithParam<ShortCase> {};

TEST_P(AShortOrEmptyPiece, IsAFlawOfTheJoin) {
    const ShortCase& c = GetParam();
    const std::string data = RandomString(10000, 33);  // 3000, 3000, 3000 and 1000 bytes
    ScriptedPrompter p;
    Join j;
    CoreutilsSplit(j.src, "big.bin", data, std::string(c.split) + " --numeric-suffixes=1 -a 3");
    if (c.cut != nullptr) fs::resize_file(j.src.File(c.cut), static_cast<uintmax_t>(c.length));
    ASSERT_EQ(j.Run(j.src.File("big.bin.001")), 0);
    EXPECT_EQ(j.a.Flaws().shortPieces, c.shortPieces);
    EXPECT_EQ(j.a.Flaws().None(), c.shortPieces.empty());
    if (c.cut == nullptr) {
        EXPECT_TRUE(ReadAll(j.dest.File("big.bin")) == data);
    }
    EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
}

INSTANTIATE_TEST_SUITE_P(AssemblerSeriesShortPieces, AShortOrEmptyPiece,
                         ::testing::ValuesIn(kShortCases), testing::RowNamed());

// In a series numbered from 0, a piece 1 cut short makes piece 0 no stray: piece 0 is as long as
// the pieces after, and the short piece is told, whichever later piece is chosen.
TEST(AssemblerSeriesShortPieces, APieceOneCutShortInASeriesFromZeroKeepsPieceZero) {
    const std::string data = RandomString(10000, 35);  // 3000, 3000, 3000 and 1000 bytes
    for (const int64_t length : {1500, 0}) {
        SCOPED_TRACE(length);
        ScriptedPrompter p;
        Join j;
        CoreutilsSplit(j.src, "big.bin", data, "-b 3000 -d -a 3");
        fs::resize_file(j.src.File("big.bin.001"), static_cast<uintmax_t>(length));
        ASSERT_EQ(j.Run(j.src.File("big.bin.002")), 0);
        EXPECT_EQ(j.a.Flaws().shortPieces, std::vector<int32_t>{2});
        const std::string joined = ReadAll(j.dest.File("big.bin"));
        EXPECT_TRUE(joined ==
                    data.substr(0, 3000 + static_cast<size_t>(length)) + data.substr(6000));
        EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
    }
}

// A resumed join measures the pieces joined before its task was saved as they are now.
TEST(AssemblerSeriesShortPieces, AResumedJoinTellsAPieceCutShortBeforeItsTask) {
    ScriptedPrompter p;
    Join j;
    TempFolder tasks;
    CoreutilsSplit(j.src, "big.bin", RandomString(10000, 34), "-b 3000 --numeric-suffixes=1 -a 3");
    fs::resize_file(j.src.File("big.bin.002"), 2000);
    // Stopped in piece 3.
    JoinAndStop(j.src.File("big.bin.001"), j.dest.Path(), tasks.File("job.uft"), 1024, 7);
    ActiveAssembler b;
    ASSERT_TRUE(b.SetResumeInfo(tasks.File("job.uft")));
    std::string d;
    ASSERT_EQ(b.Assemble(d), 0);
    EXPECT_EQ(b.Flaws().shortPieces, std::vector<int32_t>{2});
    EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
}

}  // namespace
}  // namespace kb
