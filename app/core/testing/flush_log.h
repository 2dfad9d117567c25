#pragma once
// What reached the disk, and in which order: the test executable's own fsync, fdatasync,
// sync_file_range, rename, renameat2 and unlink stand in front of the system's and, while a
// FlushLog is in place, note each call as a line of its log before passing it on:
//   "flush <path> <length>"  a file flushed, with its length at that moment;
//   "folder <path>"          a folder's names flushed;
//   "start <path> <from> <count>"  write-back of a range started (sync_file_range);
//   "rename <from> <to>"     a rename (renameat2 relative to the current folder only);
//   "remove <path>"          an unlink.
// Installs itself for its lifetime; paths are canonical, as the kernel names an open file.

#include <cstdint>
#include <string>
#include <vector>

namespace kb::testing {

class FlushLog {
public:
    FlushLog();
    ~FlushLog();
    FlushLog(const FlushLog&) = delete;
    FlushLog& operator=(const FlushLog&) = delete;

    // From now on, flushes of files whose path begins with `prefix` fail with EIO (and are
    // logged all the same), as on a disk that lost the data.
    static void FailUnder(const std::string& prefix);
    static std::vector<std::string> Lines();
    // The index of the first line equal to `line`, -1 when there is none.
    static int Find(const std::string& line);
    // The index of the first line that begins with `start`, -1 when there is none.
    static int FindStart(const std::string& start);
    // The index of the first line that flushes `path` with its current length on disk, -1
    // when there is none.
    static int FoundWhole(const std::string& path);
    // The canonical form of `path`, as the lines name it.
    static std::string Canonical(const std::string& path);
    // The log, a line each, for a failure message.
    static std::string Text();
};

}  // namespace kb::testing
