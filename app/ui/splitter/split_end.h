#pragma once
// How a split ended, as the front page tells it in one line when the window returns there: the
// pieces and their folder, the task it was saved as, or that it stopped.

#include <cstdint>
#include <string>

namespace kb {

struct SplitEnd {
    enum class Kind {
        Completed,    // pieces `first` to `last` of `total` were written into `folder`
        SavedAsTask,  // stopped by the user and saved as the unfinished task `task`
        Stopped,      // stopped by the user without saving
        BackToTask,   // a resumed split stopped without saving: its task `task` is kept as it was
        NotSplit,     // stopped by an error or a refusal, after a message of its own
    };
    Kind kind = Kind::NotSplit;
    int32_t first = 0;
    int32_t last = 0;
    int32_t total = 0;
    std::string folder;
    std::string task;
};

// The front page's line for a split's end; the one place that says each end in words.
std::string SplitEndLine(const SplitEnd& end);

}  // namespace kb
