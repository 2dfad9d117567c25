/*
 * Puts its own open into the test executable, in front of the system's. Every call first asks Due
 * whether the single hook fires, and only then opens. A new OpenHook replaces the hook whole,
 * which resets its ran flag. The action runs at most once per hook and outside the lock.
 */
#include "app/core/testing/open_hook.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <mutex>

namespace kb::testing {

namespace {

struct Hook {
    bool armed = false;
    bool ran = false;
    bool anyOpen = false;
    std::string pathEnd;
    std::function<void()> action;
};

std::mutex mutex;
Hook hook;

// The action, taken out of the hook when this call is the one it waits for.
std::function<void()> Due(const char* path, int flags) {
    std::lock_guard<std::mutex> lock(mutex);
    const std::string p = path ? path : "";
    // Fires only while armed and not yet run, when the call creates a file or the hook is set for
    // Opening, and when the path ends with pathEnd.
    if (!hook.armed || hook.ran || (!hook.anyOpen && (flags & O_CREAT) == 0) ||
        p.size() < hook.pathEnd.size() ||
        p.compare(p.size() - hook.pathEnd.size(), hook.pathEnd.size(), hook.pathEnd) != 0)
        return {};
    // Set under the lock, so only one call gets the action even when opens race.
    hook.ran = true;
    return hook.action;
}

}  // namespace

OpenHook::OpenHook(std::string pathEnd, std::function<void()> action, When when) {
    std::lock_guard<std::mutex> lock(mutex);
    hook = Hook{true, false, when == When::Opening, std::move(pathEnd), std::move(action)};
}

OpenHook::~OpenHook() {
    std::lock_guard<std::mutex> lock(mutex);
    hook.armed = false;
}

bool OpenHook::Ran() {
    std::lock_guard<std::mutex> lock(mutex);
    return hook.ran;
}

}  // namespace kb::testing

extern "C" int open(const char* path, int flags, ...) {
    using Fn = int (*)(const char*, int, ...);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    // The mode is read from the variadic arguments only when O_CREAT or O_TMPFILE is given.
    // O_TMPFILE spans several bits, so it is tested whole.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, unsigned int));
        va_end(ap);
    }
    // Runs before the real open and with the lock released, so the action may open files itself;
    // the hook has already run and will not fire again.
    if (const auto action = kb::testing::Due(path, flags)) action();
    return real(path, flags, mode);
}
