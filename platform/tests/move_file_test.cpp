#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/core/testing/flush_log.h"
#include "app/core/testing/temp_folder.h"
#include "platform/move_file.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;
using kb::testing::FlushLog;
using kb::testing::ReadAll;
using kb::testing::TempFolder;

TEST(MoveFile, NeverReplacesATargetAndMovingOntoItselfIsNothing) {
    TempFolder dir;
    const std::string a = dir.Write("a", "first");
    const std::string b = dir.Write("b", "second");
    std::string error;
    EXPECT_FALSE(MoveFileNoReplace(a, b, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(a), "first");
    EXPECT_EQ(ReadAll(b), "second");

    EXPECT_TRUE(MoveFileNoReplace(a, dir.File("./a"), error));
    EXPECT_EQ(ReadAll(a), "first");

    EXPECT_TRUE(MoveFileNoReplace(a, dir.File("c"), error));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(ReadAll(dir.File("c")), "first");
    EXPECT_FALSE(MoveFileNoReplace(dir.File("missing"), dir.File("d"), error));
}

// A moved-in private file gets the mode of a new file under the umask; a link is not followed.
TEST(MoveFile, NewFileModeFollowsTheUmaskAndLeavesLinksAlone) {
    TempFolder dir;
    const std::string file = dir.Write("private", "data");
    const std::string other = dir.Write("other", "data");
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(chmod(other.c_str(), 0600), 0);
    fs::create_symlink(other, dir.File("link"));
    for (mode_t mask : {mode_t{022}, mode_t{027}}) {
        const mode_t old = umask(mask);
        GiveNewFileMode(file);
        GiveNewFileMode(dir.File("link"));
        umask(old);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        ASSERT_EQ(stat(other.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// A move within a file system: the data is on the disk before its new name, and the new
// name before the move is done.
TEST(MoveFile, TheDataIsFlushedBeforeTheRenameAndTheFolderAfter) {
    TempFolder dir;
    const std::string from = dir.Write("joined.part", "data");
    FlushLog log;
    std::string error;
    ASSERT_TRUE(MoveFileNoReplace(from, dir.File("joined"), error)) << error;
    const std::string folder = FlushLog::Canonical(dir.Path());
    EXPECT_EQ(FlushLog::Lines(),
              (std::vector<std::string>{"flush " + folder + "/joined.part 4",
                                        "rename " + folder + "/joined.part " + folder + "/joined",
                                        "folder " + folder}));
}

// /dev/shm is a file system of its own on most machines; a move there copies, then deletes.
TEST(MoveFile, AcrossFileSystemsCopiesThenDeletesTheSource) {
    struct stat shm {
    }, here{};
    TempFolder dir;
    if (stat("/dev/shm", &shm) != 0 || stat(dir.Path().c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    const std::string from = dir.Write("big", std::string(3 << 20, 'x') + "end");
    const std::string to = "/dev/shm/kb-move-test-" + std::to_string(getpid());
    std::string error;
    const std::string source = FlushLog::Canonical(from);
    {
        FlushLog log;
        ASSERT_TRUE(MoveFileNoReplace(from, to, error)) << error;
        // The source goes only once the copy and its name are on the disk.
        const int copied = FlushLog::FoundWhole(to);
        const int named = FlushLog::Find("folder /dev/shm");
        const int removed = FlushLog::Find("remove " + source);
        EXPECT_GE(copied, 0) << FlushLog::Text();
        EXPECT_GT(named, copied) << FlushLog::Text();
        EXPECT_GT(removed, named) << FlushLog::Text();
    }
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(fs::file_size(to), (3u << 20) + 3);
    dir.Write("again", "y");
    EXPECT_FALSE(MoveFileNoReplace(dir.File("again"), to, error));
    EXPECT_EQ(ReadAll(dir.File("again")), "y");
    fs::remove(to);
}

}  // namespace
}  // namespace kb::platform
