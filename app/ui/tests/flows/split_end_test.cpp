// The front page's line on how a split ended, for each way one ends.
#include <gtest/gtest.h>

#include "app/ui/splitter/split_end.h"

namespace kb {
namespace {

TEST(SplitEndLine, SaysThePiecesAndTheirFolderTheTaskOrThatItStopped) {
    using K = SplitEnd::Kind;
    const struct {
        SplitEnd end;
        const char* line;
    } cases[] = {
        {{K::Completed, 1, 7, 7, "/media/stick/", ""},
         "The split is done: 7 pieces in \"/media/stick\"."},
        {{K::Completed, 1, 1, 1, "/", ""}, "The split is done: 1 piece in \"/\"."},
        {{K::Completed, 2, 4, 7, "/d", ""}, "The split is done: pieces 2 to 4 of 7 in \"/d\"."},
        {{K::Completed, 3, 3, 7, "/d", ""}, "The split is done: piece 3 of 7 in \"/d\"."},
        {{K::SavedAsTask, 0, 0, 0, "", "Photos"},
         "The split was stopped and saved as the unfinished task \"Photos\"."},
        {{K::Stopped, 0, 0, 0, "", ""}, "The split was stopped without saving its progress."},
        {{K::BackToTask, 0, 0, 0, "", "Photos"},
         "The split was stopped: the unfinished task \"Photos\" is kept as it was, to be resumed "
         "later."},
        {{K::NotSplit, 0, 0, 0, "", ""},
         "The split did not complete: the message shown before this one says why."},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitEndLine(c.end), c.line);
}

}  // namespace
}  // namespace kb
