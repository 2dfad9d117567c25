/*
 * Tests the platform's disk queries: finding the mount that holds a path in mountinfo text,
 * classifying a mount into a drive kind, sizing the disk of a folder not yet made, checking room
 * for a file, and reading the user-dirs file. Scratch gives each test a fresh temporary folder and
 * deletes it afterwards. EnvVar sets an environment variable for one scope and puts back what was
 * there before. Tests that change process-wide state put it back before checking their results.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/testing/fake_disks.h"
#include "platform/disk_queries.h"
#include "platform/os_version.h"
#include "platform/user_dirs.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string p = (fs::temp_directory_path() / "kbplat-XXXXXX").string();
        // mkdtemp fills in the X's inside p's own buffer, so it needs a writable string.
        dir = mkdtemp(p.data());
    }
    ~Scratch() { fs::remove_all(dir); }
    // Parent folders are made first so that nested paths such as "block/sdb/sdb1/partition" can be
    // written in one call.
    void Put(const fs::path& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
};

// Mountinfo lines list the mount ID, parent ID, major:minor, root, mount point, options, "-", the
// type and the source. "\040" is the octal escape for a space, and two entries share /mnt/share.
const char* kMountinfo =
    "26 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "40 26 8:17 / /media/usb rw,nosuid - vfat /dev/sdb1 rw\n"
    "41 26 8:33 / /media/usb\\040stick rw - vfat /dev/sdc1 rw\n"
    "42 26 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
    "43 26 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
    "44 26 0:51 / /mnt/share rw - cifs //host/share rw\n";

// A mount matches only up to a path separator or the path's end, so "/media/usbx" falls back to
// "/".
TEST(FindMount, LongestFolderPrefixWinsAndEscapesAreDecoded) {
    struct Case {
        const char* path;
        const char* mount;
        const char* type;
    } cases[] = {
        {"/home/u/file", "/", "ext4"},
        {"/media/usb", "/media/usb", "vfat"},
        {"/media/usb/a/b", "/media/usb", "vfat"},
        {"/media/usbx/a", "/", "ext4"},  // a name that merely starts like a mount
        {"/media/usb stick/f", "/media/usb stick", "vfat"},
        {"/mnt/share/x", "/mnt/share", "cifs"},  // the later mount covers the earlier one
    };
    for (const auto& c : cases) {
        MountEntry m;
        ASSERT_TRUE(FindMount(kMountinfo, c.path, m)) << c.path;
        EXPECT_EQ(m.mountPoint, c.mount) << c.path;
        EXPECT_EQ(m.fsType, c.type) << c.path;
    }
    // Major and minor come from the "11:0" field. The empty mount text must find nothing.
    MountEntry m;
    FindMount(kMountinfo, "/media/cdrom/x", m);
    EXPECT_EQ(m.major, 11u);
    EXPECT_EQ(m.minor, 0u);
    EXPECT_FALSE(FindMount("", "/x", m));
}

// The files lay out a sysfs-like tree in which a partition folder's removable flag sits in its
// parent folder. The ext2 case on major 11 with sr0 still expects CdRom, so the type alone does
// not decide. Network and memory types are given no device folder.
TEST(ClassifyMount, KindComesFromFileSystemTypeAndBlockDevice) {
    Scratch s;
    s.Put("block/sdb/removable", "1\n");
    s.Put("block/sdb/sdb1/partition", "1\n");
    s.Put("block/vda/removable", "0\n");
    s.Put("block/sr0/removable", "1\n");
    auto mount = [](const char* type, uint32_t major) {
        MountEntry m;
        m.fsType = type;
        m.major = major;
        return m;
    };
    EXPECT_EQ(ClassifyMount(mount("vfat", 8), (s.dir / "block/sdb/sdb1").string()),
              DriveKind::Removable);
    EXPECT_EQ(ClassifyMount(mount("ext4", 254), (s.dir / "block/vda").string()), DriveKind::Fixed);
    EXPECT_EQ(ClassifyMount(mount("udf", 11), (s.dir / "block/sr0").string()), DriveKind::CdRom);
    EXPECT_EQ(ClassifyMount(mount("ext2", 11), (s.dir / "block/sr0").string()), DriveKind::CdRom);
    EXPECT_EQ(ClassifyMount(mount("nfs4", 0), ""), DriveKind::Remote);
    EXPECT_EQ(ClassifyMount(mount("tmpfs", 0), ""), DriveKind::RamDisk);
    EXPECT_EQ(ClassifyMount(mount("overlay", 0), ""), DriveKind::Fixed);
}

// The missing folder resolves to its nearest existing ancestor. The comparison is against the
// canonical path because the temp directory may lie behind a symlink.
TEST(SystemDisks, AFolderStillToBeMadeIsOnTheDiskOfItsParent) {
    Scratch s;
    const std::string missing = (s.dir / "not" / "yet").string();
    EXPECT_EQ(NearestExisting(missing), fs::canonical(s.dir).string());
    uint64_t free1 = 0, total = 0, free2 = 0;
    ASSERT_TRUE(Disks().TotalBytes(missing, total));
    ASSERT_TRUE(Disks().FreeBytes(missing, free1));
    ASSERT_TRUE(Disks().FreeBytes(s.dir.string(), free2));
    EXPECT_GT(total, 0u);
    EXPECT_LE(free1, total);
    // Both name one file system; other processes may write in between, so allow for that.
    EXPECT_NEAR(static_cast<double>(free1), static_cast<double>(free2), 512.0 * 1024 * 1024);
    EXPECT_NE(Disks().KindOf(missing), DriveKind::Unknown);
    // An empty path has no root, so it gets NoRootDir, not Unknown.
    EXPECT_EQ(Disks().KindOf(""), DriveKind::NoRootDir);
    EXPECT_EQ(PlatformId(), kPlatformNT);
}

// Room for a file is what the free space gives and the file system grants: a file-size limit
// refuses as a full disk does, and the probe leaves nothing behind.
TEST(RoomForFile, FreeSpaceAndTheFileSystemBothDecide) {
    Scratch s;
    const std::string folder = s.dir.string();
    EXPECT_TRUE(RoomForFile(folder, 1 << 20));
    EXPECT_TRUE(RoomForFile(folder, 0));
    {
        // While disks lives, free space reads as 4096: exactly that much fits, and one byte more
        // is refused.
        kb::testing::FakeDisks disks;
        disks.freeBytes = 4096;
        EXPECT_FALSE(RoomForFile(folder, 4097));
        EXPECT_TRUE(RoomForFile(folder, 4096));
    }
    // With SIGXFSZ ignored, going past the limit makes the write fail instead of ending the
    // process. A 64 KiB limit refuses the 1 MiB probe and allows the 32 KiB one.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool big = RoomForFile(folder, 1 << 20);
    const bool within = RoomForFile(folder, 32768);
    // Limit and signal are restored before the expectations are checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(big);
    EXPECT_TRUE(within);
    EXPECT_TRUE(fs::is_empty(s.dir));
}

class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    // When the variable was unset before, it is unset again rather than set to an empty string.
    ~EnvVar() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    // Kept as the caller's pointer, so the name must outlive the object.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(XdgUserDir, ReadsTheUserDirsFileAndAnswersEmptyForWhatIsNotThere) {
    Scratch s;
    fs::create_directories(s.dir / "home/Schreibtisch");
    fs::create_directories(s.dir / "docs");
    s.Put("cfg/user-dirs.dirs",
          "# written by the desktop\n"
          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch/\"\n"
          "XDG_DOCUMENTS_DIR=\"" +
              (s.dir / "docs").string() +
              "\"\n"
              "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
              "XDG_PUBLICSHARE_DIR=\"$HOME/\"\n");
    EnvVar home("HOME", (s.dir / "home").string());
    EnvVar cfg("XDG_CONFIG_HOME", (s.dir / "cfg").string());
    // "$HOME" is expanded and the trailing slash dropped.
    EXPECT_EQ(XdgUserDir("DESKTOP"), (s.dir / "home/Schreibtisch").string());
    EXPECT_EQ(XdgUserDir("DOCUMENTS"), (s.dir / "docs").string());
    EXPECT_EQ(XdgUserDir("MUSIC"), "");        // configured, but the folder does not exist
    EXPECT_EQ(XdgUserDir("PUBLICSHARE"), "");  // switched off
    EXPECT_EQ(XdgUserDir("VIDEOS"), "");       // not configured
    // Destructors run in reverse order, so noCfg restores the scratch config home before cfg
    // restores the original value.
    EnvVar noCfg("XDG_CONFIG_HOME", (s.dir / "nowhere").string());
    // A config home without a user-dirs file answers empty.
    EXPECT_EQ(XdgUserDir("DESKTOP"), "");
}

}  // namespace
}  // namespace kb::platform
