/*
 * Puts logging versions of fsync, fdatasync, sync_file_range, rename, renameat2 and unlink into
 * the test executable; each one notes the call and then passes it to the next definition, found
 * with dlsym(RTLD_NEXT). All of them share one armed flag, the log lines and the failing prefix,
 * guarded by one mutex. A FlushLog's constructor arms the log and clears the lines, and its
 * destructor disarms it and drops the failing prefix, so only calls made while one exists are
 * noted. The static queries copy the lines under the lock and search the copy.
 */
#include "app/core/testing/flush_log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

namespace kb::testing {

namespace {

// Guards armed, lines and failing; it is held only for short sections and never across a real
// system call.
std::mutex mutex;
bool armed = false;
std::vector<std::string> lines;
std::string failing;  // flushes of files under this prefix fail; "" none

// The /proc/self/fd link gives the kernel's name of the open file, absolute and resolved. readlink
// does not add a NUL, so n sets the length, and a name of 4096 bytes or more is cut. The result is
// empty on failure.
std::string PathOf(int fd) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    // Armed is checked again under the lock, since it may change after a caller's earlier Armed()
    // check.
    if (armed) lines.push_back(line);
}

bool Armed() {
    std::lock_guard<std::mutex> lock(mutex);
    return armed;
}

// Notes the flush; false when it is to fail.
bool NoteFlush(int fd) {
    struct stat st {};
    // When the log is disarmed, or fstat fails, the flush passes through unnoted and never fails.
    if (!Armed() || ::fstat(fd, &st) != 0) return true;
    const std::string path = PathOf(fd);
    // A file line carries its size at the moment of the flush, so that FoundWhole can tell a whole
    // file from one flushed part way.
    Add(S_ISDIR(st.st_mode) ? "folder " + path
                            : "flush " + path + " " + std::to_string(st.st_size));
    std::lock_guard<std::mutex> lock(mutex);
    // Folder flushes never fail. A file fails when a prefix is set and the path starts with it:
    // with "/tmp/t" set, "/tmp/t/a" fails.
    return S_ISDIR(st.st_mode) || failing.empty() || path.rfind(failing, 0) != 0;
}

// A null path is logged as the canonical form of "".
std::string Named(const char* path) { return FlushLog::Canonical(path ? path : ""); }

template <typename Fn>
Fn Next(const char* name) {
    // RTLD_NEXT finds the next definition of name after this one in lookup order, so the wrappers
    // reach the system's calls rather than themselves.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

FlushLog::FlushLog() {
    std::lock_guard<std::mutex> lock(mutex);
    armed = true;
    lines.clear();
}

FlushLog::~FlushLog() {
    std::lock_guard<std::mutex> lock(mutex);
    armed = false;
    failing.clear();
}

void FlushLog::FailUnder(const std::string& prefix) {
    // The prefix is canonicalised outside the lock, since that reads the file system, so it
    // compares with the resolved names PathOf gives.
    const std::string canonical = Canonical(prefix);
    std::lock_guard<std::mutex> lock(mutex);
    failing = canonical;
}

std::vector<std::string> FlushLog::Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

int FlushLog::Find(const std::string& line) {
    const std::vector<std::string> all = Lines();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == line) return static_cast<int>(i);
    return -1;
}

int FlushLog::FindStart(const std::string& start) {
    const std::vector<std::string> all = Lines();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
}

std::string FlushLog::Canonical(const std::string& path) {
    std::error_code ec;
    // weakly_canonical resolves the part that exists and appends the rest, so a path not yet made
    // still gets a form; on error the path is kept as given.
    const auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

int FlushLog::FoundWhole(const std::string& path) {
    std::error_code ec;
    const auto length = std::filesystem::file_size(path, ec);
    // -1 when the file's size cannot be read now.
    if (ec) return -1;
    return Find("flush " + Canonical(path) + " " + std::to_string(length));
}

std::string FlushLog::Text() {
    std::string text;
    for (const std::string& line : Lines()) text += line + "\n";
    return text;
}

}  // namespace kb::testing

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    // Resolved once, on the first call.
    static const Fn real = kb::testing::Next<Fn>("fsync");
    if (kb::testing::NoteFlush(fd)) return real(fd);
    // A flush that is to fail never reaches the system call.
    errno = EIO;
    return -1;
}

extern "C" int fdatasync(int fd) {
    using Fn = int (*)(int);
    static const Fn real = kb::testing::Next<Fn>("fdatasync");
    if (kb::testing::NoteFlush(fd)) return real(fd);
    errno = EIO;
    return -1;
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Fn = int (*)(const char*, const char*);
    static const Fn real = kb::testing::Next<Fn>("rename");
    // Logged before the call, so a rename that fails is logged too.
    if (kb::testing::Armed())
        kb::testing::Add("rename " + kb::testing::Named(from) + " " + kb::testing::Named(to));
    return real(from, to);
}

extern "C" int renameat2(int fromFd, const char* from, int toFd, const char* to,
                         unsigned int flags) noexcept {
    using Fn = int (*)(int, const char*, int, const char*, unsigned int);
    static const Fn real = kb::testing::Next<Fn>("renameat2");
    if (kb::testing::Armed())
        kb::testing::Add("rename " + kb::testing::Named(from) + " " + kb::testing::Named(to));
    return real(fromFd, from, toFd, to, flags);
}

extern "C" int sync_file_range(int fd, off64_t from, off64_t count, unsigned int flags) {
    using Fn = int (*)(int, off64_t, off64_t, unsigned int);
    static const Fn real = kb::testing::Next<Fn>("sync_file_range");
    // Unlike the other lines, this one names the file through PathOf rather than Named.
    if (kb::testing::Armed())
        kb::testing::Add("start " + kb::testing::PathOf(fd) + " " + std::to_string(from) + " " +
                         std::to_string(count));
    return real(fd, from, count, flags);
}

extern "C" int unlink(const char* path) noexcept {
    using Fn = int (*)(const char*);
    static const Fn real = kb::testing::Next<Fn>("unlink");
    if (kb::testing::Armed()) kb::testing::Add("remove " + kb::testing::Named(path));
    return real(path);
}
