#include "platform/durable_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kb::platform {

namespace {

int OpenRetrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// fsync or fdatasync, tried again when a signal cut it short. A file system that cannot flush
// (EINVAL: a disc image, say) or is mounted read-only holds nothing this program still has to
// write there.
bool Flushed(int fd, bool dataOnly) {
    int rc;
    do {
        rc = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || errno == EINVAL || errno == EROFS;
}

// `path`, `tag` and the six characters mkostemp fills in; the name is cut short where the
// whole would pass the longest name its folder takes, which `path` itself may already reach.
std::string TempNameBeside(const std::string& path, const std::string& tag) {
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const long max = ::pathconf(nameAt == 0 ? "." : path.substr(0, nameAt).c_str(), _PC_NAME_MAX);
    const size_t limit = max > 0 ? static_cast<size_t>(max) : 255;
    const size_t name = path.size() - nameAt;
    const size_t room = limit > tag.size() + 6 ? limit - tag.size() - 6 : 1;
    return path.substr(0, nameAt + std::min(name, room)) + tag + "XXXXXX";
}

}  // namespace

bool FlushFile(const std::string& path) {
    // O_NONBLOCK: a FIFO put under the name would otherwise hold the open until a writer came.
    const int fd = OpenRetrying(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Flushed(fd, true);
    ::close(fd);
    return ok;
}

bool FlushFolder(const std::string& folder) {
    const int fd = OpenRetrying(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = Flushed(fd, false);
    ::close(fd);
    return ok;
}

bool FlushFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return FlushFolder(".");
    return FlushFolder(slash == 0 ? "/" : path.substr(0, slash));
}

bool ReplaceFileWhole(const std::string& path, const std::string& tempTag, mode_t mode,
                      const std::function<bool(int fd, const std::string& temp)>& write,
                      const std::function<void()>& beforeRename) {
    std::string temp = TempNameBeside(path, tempTag);
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = false;
    try {
        ok = ::fchmod(fd, mode) == 0 && write(fd, temp);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    // fsync, not fdatasync: the permissions must arrive with the data.
    ok = ok && Flushed(fd, false);
    ok = ::close(fd) == 0 && ok;
    if (ok && beforeRename) beforeRename();
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Without this a crash could bring the old file back, or leave no file at all.
    FlushFolderOf(path);
    return true;
}

}  // namespace kb::platform
