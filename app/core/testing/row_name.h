#pragma once
// The name of a row of a parameterised test, made from the words that describe it: "own
// format, a byte changed" becomes "OwnFormatAByteChanged", so that each row is a test of its
// own whose name says what broke.

#include <cctype>
#include <string>

namespace kb::testing {

inline std::string RowName(const std::string& words) {
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            name += wordStart ? static_cast<char>(std::toupper(u)) : c;
            wordStart = false;
        } else if (c != '\'') {
            wordStart = true;
        }
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows that carry their words in `what`.
struct RowNamed {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return RowName(info.param.what);
    }
};

}  // namespace kb::testing
