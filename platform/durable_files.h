#pragma once
// Getting what was written onto the disk before anything is said about it: flushing a file or
// a folder's names, and replacing a file so that a crash leaves the old file or the whole new
// one, never a mixture or nothing.

#include <sys/types.h>

#include <functional>
#include <string>

namespace kb::platform {

// Flushes the data of the file at `path` (and the length needed to read it back) to its disk.
// A link in the last part of the path is not followed. False, with errno set, when the file
// cannot be opened or the disk reports an error; a file system that cannot flush at all, or is
// read-only, counts as flushed.
bool FlushFile(const std::string& path);

// Flushes the names in `folder`: files made, renamed or removed there survive a crash only
// once this is done. False when the folder cannot be opened or the disk reports an error.
bool FlushFolder(const std::string& folder);

// FlushFolder of the folder holding `path` ("." for a bare name).
bool FlushFolderOf(const std::string& path);

// Replaces the file at `path`, as one step: a new file is made beside it (named `path`, cut
// short where the whole would be longer than the folder takes, then `tempTag`, then six random
// characters) with the permissions `mode`; `write` fills it, given its descriptor and its name
// (it may also write it through another descriptor of its own); then the file is flushed, `beforeRename` runs when given, the file is renamed to `path` and
// the folder is flushed. False when `write` returns false or a step fails: the new file is
// then removed and `path` is as it was. What `write` raises is raised after the new file is
// removed.
bool ReplaceFileWhole(const std::string& path, const std::string& tempTag, mode_t mode,
                      const std::function<bool(int fd, const std::string& temp)>& write,
                      const std::function<void()>& beforeRename = {});

}  // namespace kb::platform
