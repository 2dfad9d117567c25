#include "app/core/task_save.h"

#include <sys/stat.h>

#include "app/core/big_file.h"
#include "platform/durable_files.h"

namespace kb {

void SaveTaskFile(const std::string& path, int16_t slot, const std::function<int64_t()>& write,
                  const KbError& failed, const std::vector<std::string>& refersTo) {
    // A task file that reached the disk before the data it counts on would, after a crash,
    // resume over pieces or an output that were never written.
    for (const std::string& file : refersTo)
        if (!platform::FlushFile(file) || !platform::FlushFolderOf(file)) throw failed;
    // The mode a file created in place would have had.
    const mode_t mask = umask(0);
    umask(mask);
    bool saved = false;
    try {
        saved =
            platform::ReplaceFileWhole(path, ".", 0666 & ~mask, [&](int, const std::string& temp) {
                OpenBF(temp, slot, "wb");
                const int64_t length = write();
                CloseBF(slot);
                // A task that was not saved whole must not be reported as saved.
                return length >= 0 && FileSizeBF(temp) == length;
            });
    } catch (...) {
        platform::bigfileClose(slot);
        throw;
    }
    if (!saved) throw failed;
}

}  // namespace kb
