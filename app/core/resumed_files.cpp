#include "app/core/resumed_files.h"

#include <filesystem>

#include "app/core/own_file.h"
#include "app/core/prompter.h"

namespace kb {

bool StandsThere(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

bool ConfirmReplace(const std::string& path) {
    return MsgBox(path + " already exists. Replace it with the joined file?",
                  mb::YesNo | mb::Exclamation | mb::DefaultButton2,
                  "File already exists") == Answer::Yes;
}

namespace {

constexpr int16_t kCheckSlot = 1;

// Cuts the resumed file back to `length` bytes, only when it is still the file `checked`.
bool CutBackChecked(const std::string& path, int64_t length, const FileIdentity& checked) {
    if (platform::bigfileOpen(path, kCheckSlot, "ab") == 0) {
        ShowTaskNoLongerMatches(path, " could not be cut back to " + std::to_string(length) +
                                          " bytes.");
        return false;
    }
    if (!TakeUpCheckedFile(kCheckSlot, path, checked, length, true)) return false;
    return platform::bigfileClose(kCheckSlot) == 0;
}

}  // namespace

bool ResumedFileMatchesTask(const std::string& path, const std::function<int64_t()>& expectedLength,
                            LongerFile longer,
                            const std::function<std::string(int64_t)>& notItsOwn,
                            FileIdentity* checked) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    FileIdentity id;
    std::string problem;
    if (ec || st.type() == fs::file_type::not_found || !platform::fileIdentity(path, id)) {
        problem = " is missing.";
    } else if (st.type() != fs::file_type::regular) {
        problem = " is not a plain file.";
    } else if (WhyNotOwn(std::nullopt, id) != NotOwn::None) {
        // Before anything is read or cut: the other name may be the user's snapshot.
        ShowNotOwnFile(path, WhyNotOwn(std::nullopt, id));
        return false;
    } else {
        const auto have = static_cast<int64_t>(fs::file_size(path, ec));
        const int64_t expected = expectedLength();
        if (expected >= 0 && have < expected) {
            problem = " is shorter than the task expects.";
        } else {
            if (notItsOwn) problem = notItsOwn(have);
            const bool cut = longer == LongerFile::CutBack && expected >= 0 && have > expected;
            if (problem.empty() && cut && !CutBackChecked(path, expected, id)) return false;
        }
    }
    if (!problem.empty()) {
        ShowTaskNoLongerMatches(path, problem);
        return false;
    }
    if (checked) *checked = id;
    return true;
}

void ShowTaskNoLongerMatches(const std::string& path, const std::string& problem) {
    MsgBox("The unfinished task no longer matches its files: " + path + problem,
           mb::OKOnly | mb::Critical, "Unable to resume");
}

}  // namespace kb
