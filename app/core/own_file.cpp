/*
 * Decides whether a file reopened by a resume is the file its checks examined and has no second
 * name. When it is, the open slot is readied for writing at the end: the file is cut back to the
 * task's length and the position moved to that end. WhyNotOwn gives the reason a file is refused,
 * NotOwnFileRefusal turns that reason into the "Unable to resume" box, and TakeUpCheckedFile
 * applies both to a slot the caller has opened.
 */
#include "app/core/own_file.h"

#include "app/core/resumed_files.h"
#include "app/core/debug_log.h"
#include "app/core/prompter.h"

namespace kb {

NotOwn WhyNotOwn(const std::optional<FileIdentity>& checked, const FileIdentity& now) {
    // A replaced file is reported before a second name; without a checked identity, only the link
    // count decides.
    if (checked && !checked->SameFile(now)) return NotOwn::Replaced;
    return now.links > 1 ? NotOwn::OtherName : NotOwn::None;
}

Refusal NotOwnFileRefusal(const std::string& path, NotOwn why) {
    const std::string what =
        why == NotOwn::OtherName
            ? " has another name as well (a hard link, as snapshot backups make), so writing into "
              "it would change the file under that name too. The task has been kept as it was; "
              "to resume it, first replace the file with a copy of itself."
            : " has been replaced by another file since the task was checked. The task has been "
              "kept as it was.";
    return {"Unable to resume", "The unfinished task cannot be resumed: " + path + what};
}

bool TakeUpCheckedFile(int16_t slot, const std::string& path,
                       const std::optional<FileIdentity>& checked, int64_t length, bool say) {
    FileIdentity now;
    // An identity that cannot be read counts as a replaced file, so the file is neither trusted
    // nor written.
    const NotOwn why =
        platform::bigfileIdentity(slot, now) ? WhyNotOwn(checked, now) : NotOwn::Replaced;
    int64_t end = 0;
    bool ok = why == NotOwn::None && platform::bigfileGetPos(slot, end) == 0;
    // A file cut short since the checks would have the resume write past a gap.
    const bool shorter = ok && length >= 0 && end < length;
    ok = ok && !shorter;
    // A file left longer, for example 1200 bytes against a length of 1000, is cut to 1000 and the
    // position set to 1000. A length of -1 skips both the shorter and the longer comparison.
    if (ok && length >= 0 && end > length) {
        DebugLog("Cutting " + path + " back to " + std::to_string(length) + " bytes");
        ok = platform::bigfileSetLength(slot, length) == 0;
        end = length;
    }
    ok = ok && platform::bigfileSetPos(slot, end) == 0;
    if (ok) return true;
    platform::bigfileClose(slot);
    if (!say) return false;
    // The box names the first reason found: not its own file, then too short. Any other failure,
    // whether reading the position, cutting or seeking, is reported as a failed cut back.
    if (why != NotOwn::None) ShowNotOwnFile(path, why);
    else if (shorter) ShowTaskNoLongerMatches(path, " is shorter than the task expects.");
    else
        ShowTaskNoLongerMatches(path,
                                " could not be cut back to " + std::to_string(length) + " bytes.");
    return false;
}

}  // namespace kb
