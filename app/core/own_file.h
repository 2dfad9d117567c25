#pragma once
// A resume continues files its task made, found again by their names. A name can come to stand
// for another file between the checks and the writes (a second program, a sync tool), and a
// file can have a second name (a hard link, as snapshot backups make) through which the user
// keeps an earlier state. A resume therefore writes only into the very file its checks
// examined, and only while that file has no other name.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/refusal.h"
#include "platform/twlib.h"

namespace kb {

using platform::FileIdentity;

// Why a file may not be written as a resumed task's own.
enum class NotOwn {
    None,       // it may
    Replaced,   // the name stands for another file than the one the checks examined
    OtherName,  // the file has another name as well
};

// Why `now` may not be written as the file the checks examined (`checked`; without one, as
// for a piece on a disk no check could reach, only its names count).
NotOwn WhyNotOwn(const std::optional<FileIdentity>& checked, const FileIdentity& now);

// The box "Unable to resume" saying why `path` is not written; the task stays as it was.
Refusal NotOwnFileRefusal(const std::string& path, NotOwn why);
inline void ShowNotOwnFile(const std::string& path, NotOwn why) {
    NotOwnFileRefusal(path, why).Show();
}

// The slot holds `path`, just opened for writing by a resume. True when it is the file the
// checks examined (see WhyNotOwn), once it has been cut back to `length` bytes where it is
// longer (-1: left as long as it is) and the slot's position put at its end. Otherwise the
// slot is closed and, when `say`, a box "Unable to resume" tells why.
bool TakeUpCheckedFile(int16_t slot, const std::string& path,
                       const std::optional<FileIdentity>& checked, int64_t length, bool say);

}  // namespace kb
