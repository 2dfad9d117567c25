/*
 * Checks that a file a resumed task left behind still stands as the task left it, and cuts it back
 * when it is longer. CheckResumedFile only examines the file and returns a verdict holding the
 * refusal, the identity it examined and the length to cut to. ResumedFileMatchesTask shows that
 * refusal or carries out the cut through CutBackChecked. CutBackChecked reopens the file and hands
 * it to TakeUpCheckedFile, so the cut lands only in the file the check examined.
 */
#include "app/core/resumed_files.h"

#include <filesystem>

#include "app/core/own_file.h"
#include "app/core/prompter.h"

namespace kb {

bool StandsThere(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as standing there; an error
    // reading the status gives false.
    return std::filesystem::symlink_status(path, ec).type() !=
               std::filesystem::file_type::not_found &&
           !ec;
}

bool ConfirmReplace(const std::string& path) {
    // DefaultButton2 makes No the answer to Enter, so only a Yes clicked on purpose replaces what
    // stands there.
    return MsgBox(path + " already exists. Replace it with the joined file?",
                  mb::YesNo | mb::Exclamation | mb::DefaultButton2,
                  "File already exists") == Answer::Yes;
}

namespace {

constexpr int16_t kCheckSlot = 1;

}  // namespace

bool CutBackChecked(const std::string& path, int64_t length, const FileIdentity& checked) {
    // bigfileOpen gives 0 when the file cannot be opened for appending, and that failure gets the
    // same box as a failed cut.
    if (platform::bigfileOpen(path, kCheckSlot, "ab") == 0) {
        ShowTaskNoLongerMatches(path,
                                " could not be cut back to " + std::to_string(length) + " bytes.");
        return false;
    }
    if (!TakeUpCheckedFile(kCheckSlot, path, checked, length, true)) return false;
    return platform::bigfileClose(kCheckSlot) == 0;
}

ResumedFileVerdict CheckResumedFile(const std::string& path,
                                    const std::function<int64_t()>& expectedLength,
                                    LongerFile longer,
                                    const std::function<std::string(int64_t)>& notItsOwn) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    ResumedFileVerdict v;
    // Each refusal stores its box in the verdict and returns it together with whatever identity
    // had already been read.
    const auto refuse = [&v](Refusal why) {
        v.why = std::move(why);
        return v;
    };
    if (ec || st.type() == fs::file_type::not_found || !platform::fileIdentity(path, v.id))
        return refuse(TaskNoLongerMatchesRefusal(path, " is missing."));
    if (st.type() != fs::file_type::regular)
        return refuse(TaskNoLongerMatchesRefusal(path, " is not a plain file."));
    // Before anything is read: the other name may be the user's snapshot.
    if (const NotOwn why = WhyNotOwn(std::nullopt, v.id); why != NotOwn::None)
        return refuse(NotOwnFileRefusal(path, why));
    const auto have = static_cast<int64_t>(fs::file_size(path, ec));
    // expectedLength is called only once the file has proved to be a plain file with a single
    // name.
    const int64_t expected = expectedLength();
    if (expected >= 0 && have < expected)
        return refuse(TaskNoLongerMatchesRefusal(path, " is shorter than the task expects."));
    if (notItsOwn) {
        const std::string problem = notItsOwn(have);
        if (!problem.empty()) return refuse(TaskNoLongerMatchesRefusal(path, problem));
    }
    // Take an expected length of 500. A file of 400 bytes was refused above, and 500 bytes needs
    // no cut. A file of 700 bytes gets cutTo 500 under CutBack. An unknown expected length (-1)
    // never causes a cut.
    if (longer == LongerFile::CutBack && expected >= 0 && have > expected) v.cutTo = expected;
    return v;
}

bool ResumedFileMatchesTask(const std::string& path, const std::function<int64_t()>& expectedLength,
                            LongerFile longer, const std::function<std::string(int64_t)>& notItsOwn,
                            FileIdentity* checked) {
    const ResumedFileVerdict v = CheckResumedFile(path, expectedLength, longer, notItsOwn);
    if (v.why.Show()) return false;
    // The cut must find the identity the check recorded, so a file swapped between the check and
    // the cut is refused rather than cut.
    if (v.cutTo >= 0 && !CutBackChecked(path, v.cutTo, v.id)) return false;
    // checked is filled only when the file is accepted; on any refusal it keeps its earlier value.
    if (checked) *checked = v.id;
    return true;
}

Refusal TaskNoLongerMatchesRefusal(const std::string& path, const std::string& problem) {
    return {"Unable to resume",
            "The unfinished task no longer matches its files: " + path + problem};
}

}  // namespace kb
