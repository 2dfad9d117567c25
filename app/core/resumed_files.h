#pragma once
// What the resumes of a split and of a join share about the files their tasks made: finding
// them again as the task left them, saying when they are not, and asking before a name that
// already stands is replaced.

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/refusal.h"
#include "platform/twlib.h"

namespace kb {

// True when anything at all, a dangling link too, has this name.
bool StandsThere(const std::string& path);
// Asks before joined data replaces what stands at `path` (No the default); true on Yes. Both
// the join and the wizard's move of the joined data into the destination ask it.
bool ConfirmReplace(const std::string& path);
// What a check of a resumed file does with one found longer than its task left it (by a resume
// stopped without saving): cut it back there and then, or leave that to the run, which may yet
// be stopped by a question before it writes.
enum class LongerFile { CutBack, LeaveToTheRun };
// What a check of a resumed file found: why it may not be taken up (empty when it may), the
// identity of the file examined, the only one the resume may write into, and the length to cut
// it back to before the resume writes (-1: none).
struct ResumedFileVerdict {
    Refusal why;
    platform::FileIdentity id;
    int64_t cutTo = -1;
};
// Whether the unfinished file a resume continues at its end still holds what its task wrote
// (expectedLength() bytes, asked only of a plain file; -1 when that cannot be told), touching
// nothing: one found longer is to be cut back when `longer` says so; one shorter, missing, not
// a plain file or with another name (a hard link) is refused ("Unable to resume"), and so is
// one of which notItsOwn (asked, with its length, of a plain file not shorter than expected)
// tells what is wrong.
ResumedFileVerdict CheckResumedFile(const std::string& path,
                                    const std::function<int64_t()>& expectedLength,
                                    LongerFile longer,
                                    const std::function<std::string(int64_t)>& notItsOwn = {});
// Cuts the checked file back to `length` bytes (through slot 1, which must be free), only when
// it is still the file `checked`; false after the box that says why not.
bool CutBackChecked(const std::string& path, int64_t length, const platform::FileIdentity& checked);
// CheckResumedFile, its box shown when it refuses, and the cut back done: true when the file
// may be taken up. `checked` gets the identity of the file examined.
bool ResumedFileMatchesTask(const std::string& path, const std::function<int64_t()>& expectedLength,
                            LongerFile longer,
                            const std::function<std::string(int64_t)>& notItsOwn = {},
                            platform::FileIdentity* checked = nullptr);
// The box "Unable to resume" that says what is wrong with `path` (" is missing.") for the
// resumed task, of a split or a join, whose files no longer hold what the task made.
Refusal TaskNoLongerMatchesRefusal(const std::string& path, const std::string& problem);
inline void ShowTaskNoLongerMatches(const std::string& path, const std::string& problem) {
    TaskNoLongerMatchesRefusal(path, problem).Show();
}

}  // namespace kb
