#include "app/core/testing/flush_log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace kb::testing {

namespace {

std::mutex mutex;
bool armed = false;
std::vector<std::string> lines;

std::string PathOf(int fd) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    if (armed) lines.push_back(line);
}

bool Armed() {
    std::lock_guard<std::mutex> lock(mutex);
    return armed;
}

void NoteFlush(int fd) {
    struct stat st {};
    if (!Armed()) return;
    if (::fstat(fd, &st) != 0) return;
    const std::string line = S_ISDIR(st.st_mode)
                                 ? "folder " + PathOf(fd)
                                 : "flush " + PathOf(fd) + " " + std::to_string(st.st_size);
    Add(line);
}

std::string Named(const char* path) { return FlushLog::Canonical(path ? path : ""); }

template <typename Fn>
Fn Next(const char* name) {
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
}

void FlushLog::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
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
    const auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

int FlushLog::FoundWhole(const std::string& path) {
    std::error_code ec;
    const auto length = std::filesystem::file_size(path, ec);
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
    static const Fn real = kb::testing::Next<Fn>("fsync");
    kb::testing::NoteFlush(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    using Fn = int (*)(int);
    static const Fn real = kb::testing::Next<Fn>("fdatasync");
    kb::testing::NoteFlush(fd);
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Fn = int (*)(const char*, const char*);
    static const Fn real = kb::testing::Next<Fn>("rename");
    if (kb::testing::Armed()) kb::testing::Add("rename " + kb::testing::Named(from) + " " + kb::testing::Named(to));
    return real(from, to);
}

extern "C" int renameat2(int fromFd, const char* from, int toFd, const char* to,
                         unsigned int flags) noexcept {
    using Fn = int (*)(int, const char*, int, const char*, unsigned int);
    static const Fn real = kb::testing::Next<Fn>("renameat2");
    if (kb::testing::Armed()) kb::testing::Add("rename " + kb::testing::Named(from) + " " + kb::testing::Named(to));
    return real(fromFd, from, toFd, to, flags);
}

extern "C" int sync_file_range(int fd, off64_t from, off64_t count, unsigned int flags) {
    using Fn = int (*)(int, off64_t, off64_t, unsigned int);
    static const Fn real = kb::testing::Next<Fn>("sync_file_range");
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
