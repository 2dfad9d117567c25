#pragma once
// GCab reads each file it stores through a GFile, and reports only once a file is done; a
// large file would show no progress at all while it is compressed. The file here stands for a
// local file and counts every byte read through it, so that another thread can follow the
// reading as it goes. Only the archive code uses it, hence the GIO types.

#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace kb::platform {

// What a file must still be once it has been read to its end: the archive's record of it was
// made from these, and a file that grew, shrank or was rewritten meanwhile would not match it.
struct ExpectedFile {
    uint64_t size = 0;
    int64_t modifiedNs = 0;  // modification time, nanoseconds since 1970
};

// The error domain of a read that found its file changed; the error's message is the path.
GQuark ChangedWhileReadQuark();

// A new reference to a file that is the local file at `path` in every respect, except that
// each read from a stream it opens adds the bytes read to `*count` (which must outlive every
// stream opened). Its copies (g_file_dup) count into the same counter; its parent and the
// files below it are plain local files. With `expected`, a stream's read fails (in the domain
// above) as soon as it passes the expected size, and at the end of the file when less was read
// or the file's size or modification time differs from what was expected.
GFile* NewCountedFile(const std::string& path, std::atomic<uint64_t>* count,
                      const std::optional<ExpectedFile>& expected = std::nullopt);

// The modification time of a file's status, in nanoseconds since 1970.
int64_t ModifiedNs(const struct stat& st);

}  // namespace kb::platform
