#pragma once
// What the resumes of a split and of a join share about the files their tasks made: finding
// them again as the task left them, saying when they are not, and asking before a name that
// already stands is replaced.

#include <cstdint>
#include <functional>
#include <string>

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
// Whether the unfinished file a resume continues at its end still holds what its task wrote
// (expectedLength() bytes, asked only of a plain file; -1 when that cannot be told): one found
// longer is dealt with as `longer` says (cut back through slot 1, which must be free); one
// shorter, missing, not a plain file or with another name (a hard link) is refused in the box
// "Unable to resume", and so is one of which notItsOwn (asked, with its length, of a plain file
// not shorter than expected, before anything is cut) tells what is wrong. `checked` gets the
// identity of the file examined, the only one the resume may write into.
bool ResumedFileMatchesTask(const std::string& path, const std::function<int64_t()>& expectedLength,
                            LongerFile longer,
                            const std::function<std::string(int64_t)>& notItsOwn = {},
                            platform::FileIdentity* checked = nullptr);
// The box "Unable to resume" that says what is wrong with `path` (" is missing.") for the
// resumed task, of a split or a join, whose files no longer hold what the task made.
void ShowTaskNoLongerMatches(const std::string& path, const std::string& problem);

}  // namespace kb
