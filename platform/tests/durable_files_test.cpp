#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "app/core/testing/flush_log.h"
#include "app/core/testing/temp_folder.h"
#include "platform/durable_files.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;
using kb::testing::FlushLog;
using kb::testing::ReadAll;
using kb::testing::TempFolder;

bool WriteText(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// A crash at any moment leaves the old file or the whole new one: the new file is flushed
// before it takes the name, and the name is flushed before the replacement is done.
TEST(ReplaceFileWhole, FlushesTheNewFileThenRenamesItThenFlushesTheFolder) {
    TempFolder dir;
    const std::string path = dir.Write("settings", "old");
    FlushLog log;
    ASSERT_TRUE(ReplaceFileWhole(path, ".tmp", 0640, [](int fd, const std::string& temp) {
        EXPECT_EQ(temp.rfind(fs::path(temp).parent_path().string() + "/settings.tmp", 0), 0u);
        return WriteText(fd, "new text");
    }));
    EXPECT_EQ(ReadAll(path), "new text");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
    const std::vector<std::string> lines = FlushLog::Lines();
    const std::string name = FlushLog::Canonical(path);
    ASSERT_EQ(lines.size(), 3u) << FlushLog::Text();
    EXPECT_EQ(lines[0].rfind("flush " + name + ".tmp", 0), 0u);
    EXPECT_EQ(lines[0].substr(lines[0].rfind(' ')), " 8");
    EXPECT_EQ(lines[1].rfind("rename " + name + ".tmp", 0), 0u);
    EXPECT_EQ(lines[1].substr(lines[1].rfind(' ') + 1), name);
    EXPECT_EQ(lines[2], "folder " + FlushLog::Canonical(dir.Path()));
}

// A write that fails, or raises, leaves the old file as it was and nothing beside it.
TEST(ReplaceFileWhole, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempFolder dir;
    const std::string path = dir.Write("task", "old");
    EXPECT_FALSE(ReplaceFileWhole(path, ".", 0600, [](int fd, const std::string&) {
        WriteText(fd, "half");
        return false;
    }));
    EXPECT_THROW(ReplaceFileWhole(path, ".", 0600,
                                  [](int, const std::string&) -> bool {
                                      throw std::runtime_error("disk gone");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    // No folder to make the new file in: nothing is written anywhere.
    EXPECT_FALSE(ReplaceFileWhole(dir.File("gone/task"), ".", 0600,
                                  [](int, const std::string&) { return true; }));
}

// A file whose name is as long as the file system takes (a task named at length, say) is
// replaced too: the new file's name beside it must fit as well.
TEST(ReplaceFileWhole, ReplacesAFileWhoseNameIsAsLongAsNamesGo) {
    TempFolder dir;
    for (const size_t length : {size_t{249}, size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string path = dir.Write(std::string(length - 4, 't') + ".uft", "old");
        ASSERT_TRUE(ReplaceFileWhole(
            path, ".", 0600, [](int fd, const std::string&) { return WriteText(fd, "new task"); }));
        EXPECT_EQ(ReadAll(path), "new task");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace kb::platform
