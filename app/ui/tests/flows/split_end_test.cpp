// The front page's line on how a split ended, for each way one ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/ui/splitter/split_end.h"

namespace kb {
namespace {

using K = SplitEnd::Kind;

// One table row: a name for the test's suffix, the SplitEnd given to SplitEndLine, and the line it
// must return.
struct EndRow {
    const char* name;
    SplitEnd end;
    const char* line;
};

// Lets gtest print a failing row by its name.
void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }

// Read against the expected lines, a completed end gives first piece, last piece, piece count and
// folder: "of 7" appears only when the range is not the whole series, "/media/stick/" loses its
// trailing slash but the root "/" stays, and one piece reads "1 piece".
const EndRow kEnds[] = {
    {"SevenPieces",
     {K::Completed, 1, 7, 7, "/media/stick/", ""},
     "The split is done: 7 pieces in \"/media/stick\"."},
    {"OnePieceAtTheRoot", {K::Completed, 1, 1, 1, "/", ""}, "The split is done: 1 piece in \"/\"."},
    {"PiecesTwoToFourOfSeven",
     {K::Completed, 2, 4, 7, "/d", ""},
     "The split is done: pieces 2 to 4 of 7 in \"/d\"."},
    {"PieceThreeOfSeven",
     {K::Completed, 3, 3, 7, "/d", ""},
     "The split is done: piece 3 of 7 in \"/d\"."},
    {"SavedAsTask",
     {K::SavedAsTask, 0, 0, 0, "", "Photos"},
     "The split was stopped and saved as the unfinished task \"Photos\"."},
    {"StoppedWithoutSaving",
     {K::Stopped, 0, 0, 0, "", ""},
     "The split was stopped without saving its progress."},
    {"BackToItsTask",
     {K::BackToTask, 0, 0, 0, "", "Photos"},
     "The split was stopped: the unfinished task \"Photos\" is kept as it was, to be resumed "
     "later."},
    {"NotSplit",
     {K::NotSplit, 0, 0, 0, "", ""},
     "The split did not complete: the message shown before this one says why."},
};

class TheSplitEndLine : public ::testing::TestWithParam<EndRow> {};

TEST_P(TheSplitEndLine, SaysThePiecesAndTheirFolderTheTaskOrThatItStopped) {
    EXPECT_EQ(SplitEndLine(GetParam().end), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(EachEnd, TheSplitEndLine, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndRow>& info) {
                             // The row's name becomes the test's name, so names must be unique
                             // identifiers.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kb
