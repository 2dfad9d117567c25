#pragma once
// Why something the user asked for may not start: the one box that says so. The checks build
// it and return at the first that fails; their caller shows it.

#include <string>
#include <utility>

#include "app/core/prompter.h"

namespace kb {

struct Refusal {
    Refusal() = default;
    Refusal(std::string title, std::string text, int style = mb::OKOnly | mb::Critical)
        : title(std::move(title)), text(std::move(text)), style(style) {}

    std::string title;  // "" when nothing refuses
    std::string text;
    int style = mb::OKOnly | mb::Critical;

    bool Refuses() const { return !title.empty(); }
    // Shows the box, when there is one; true when it was shown.
    bool Show() const {
        if (Refuses()) MsgBox(text, style, title);
        return Refuses();
    }
};

}  // namespace kb
