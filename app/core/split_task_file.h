#pragma once
// What the checks of a split task being loaded yield (split_task_file.cpp).

#include <string>

namespace kb {

// Why a resume may not start: the box that says so; empty when it may.
struct ResumeRefusal {
    std::string title;
    std::string text;
    bool empty() const { return title.empty() && text.empty(); }
};

}  // namespace kb
