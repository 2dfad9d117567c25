// Where the assembler keeps data that could not become the result meant (an archive not
// unpacked in full, data not decrypted for want of room, data from another file system), and
// what the box and the last page then say of it.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include "app/core/testing/fake_disks.h"
#include "app/core/testing/open_hook.h"
#include "app/ui/common/panel_view.h"
#include "app/ui/common/uc_progress_panel.h"
#include "app/ui/tests/assembler_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::AssemblerLastPageTest;
using testing::RandomBytes;
using testing::ReadAll;
using testing::ScriptedPrompter;

// A new folder on a file system other than the work folder's, for a temporary folder that a
// move out of it must copy from; "" when there is none.
std::string FolderOnAnotherFileSystem(const std::string& work) {
    struct stat shm {
    }, here{};
    std::string other = "/dev/shm/kbtest-XXXXXX";
    if (stat("/dev/shm", &shm) != 0 || stat(work.c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev || mkdtemp(other.data()) == nullptr)
        return "";
    return other;
}

// An archive that is not unpacked in full is kept in the destination under the set's stored
// name, never in the temporary folder the system empties, and never over a file of the user.
TEST_F(AssemblerLastPageTest, AnArchiveNotUnpackedInFullIsKeptInTheDestination) {
    const std::string cab = MakeCab(1);
    const std::string first = SplitInto(cab, "backup.cab", "pieces", 1);
    for (bool userHasOne : {false, true}) {
        SCOPED_TRACE(userHasOne ? "a backup.cab of the user's there" : "no backup.cab there");
        const std::string dest = work.File(userHasOne ? "taken" : "free");
        // A file of the same name makes the unpacking leave an entry out.
        work.Write(fs::relative(dest, work.Path()).string() + "/tree/readme.txt", "my notes");
        if (userHasOne)
            work.Write(fs::relative(dest, work.Path()).string() + "/backup.cab", "mine");
        const std::string kept = dest + (userHasOne ? "/backup (2).cab" : "/backup.cab");
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        ucAssembler w(nullptr, &windows, host);
        Join(w, first, dest);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Assembled data kept");
        EXPECT_EQ(KeptPath(p.boxes[0]), kept);
        EXPECT_EQ(ReadAll(kept), ReadAll(cab));
        EXPECT_EQ(ReadAll(dest + "/tree/readme.txt"), "my notes");
        EXPECT_EQ(ReadAll(dest + "/backup.cab"), userHasOne ? "mine" : ReadAll(cab));
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
        EXPECT_EQ(Heading(w), "Not completed");
        EXPECT_EQ(Text(w),
                  "The archive could not be unpacked in full: it is kept as the archive \"" + kept +
                      "\".");
    }
}

// A destination that fills up while the archive is unpacked (here: a file-size limit from the
// start of the unpacking). From a temporary folder on the same file system the archive is
// still moved into the destination under its stored name, as a move there takes no room; from
// another file system it cannot be, so it stays in the temporary folder, and the box and the
// last page say that the system may empty that folder.
TEST_F(AssemblerLastPageTest, AnArchiveThatCannotLeaveTheTemporaryFolderIsSaidToLieThere) {
    const std::string other = FolderOnAnotherFileSystem(work.Path());
    if (other.empty()) GTEST_SKIP() << "no second file system for the temporary folder";
    const std::string cab = MakeCab(1);
    const std::string first = SplitInto(cab, "backup.cab", "pieces", 1);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    const auto underLimit = [&unlimited](
                                const std::string& archive, const std::string& to,
                                const std::function<void(const std::string&, int)>& progress) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = unlimited;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        platform::ExtractCab(archive, to, progress);
    };
    ucProgressPanel bar(nullptr);
    PanelView view(bar);
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "the temporary folder on another file system" : "on the same one");
        const std::string dest = work.File(apart ? "apart" : "beside");
        fs::create_directories(dest);
        testing::ScopedEnv tmpdir("TMPDIR", apart ? other : tmp.Path());
        AssemblerFlow flow(view, windows, host, underLimit);
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        ASSERT_TRUE(flow.DescribeSource(first));
        const AssembleOutcome outcome = flow.Run(dest);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, SIG_DFL);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(apart ? other : tmp.Path()))
            left.push_back(e.path().string());
        ASSERT_EQ(left.size(), apart ? 1u : 0u);
        const std::string kept = apart ? left[0] : dest + "/backup.cab";
        EXPECT_EQ(ReadAll(kept), ReadAll(cab));
        EXPECT_EQ(outcome.placement.path, kept);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Assembled data kept");
        // The reason ends in the list of entries not written; a space and an empty line part
        // it from what became of the data.
        const std::string notWritten =
            " (Error writing to file: " + std::string(std::strerror(EFBIG)) + ")";
        const std::string where =
            apart ? "The data is still in the temporary folder, as " + kept +
                        ". The system may "
                        "empty that folder, so move the file elsewhere before you end this session."
                  : "The data has been kept as " + kept + ".";
        EXPECT_EQ(
            p.boxes[0].text,
            "The assembled archive could not be unpacked into " + dest +
                ": These entries "
                "of the archive could not be unpacked and were not written:\ntree/sub/data.bin" +
                notWritten + "\ntree/sub/deeper/more.bin" + notWritten + " \r\r" + where);
        const std::string page =
            "The archive could not be unpacked in full: it is kept as the archive \"" + kept +
            "\".";
        EXPECT_EQ(LastPageOf(outcome).text,
                  apart ? page +
                              " It is still in the temporary folder, which the system may "
                              "empty, so move it elsewhere before you end this session."
                        : page);
        fs::remove(kept);
    }
    fs::remove_all(other);
}

// A single file's archive that cannot be unpacked is kept under the file's name and ".cab",
// never under the file's own ending, where it would open as junk; with a file of that name in
// the destination, too.
TEST_F(AssemblerLastPageTest, ASingleFileArchiveNotUnpackedIsKeptUnderTheArchivesEnding) {
    const std::string report = work.Write("src/Rapport annuel.txt", std::string(30000, 'r'));
    const std::string cab = work.File("single.cab");
    platform::BuildCab(cab, platform::CollectCabEntries({report}, {}).entries,
                       platform::CabKind::MsZip);
    const std::string first = SplitInto(cab, "Rapport annuel.txt", "pieces", 2);
    ucProgressPanel bar(nullptr);
    PanelView view(bar);
    const auto failing = [](const std::string&, const std::string&,
                            const std::function<void(const std::string&, int)>&) {
        throw platform::CabError("No space left on device");
    };
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "a file of its name there" : "its name free");
        const std::string dest = work.File(taken ? "taken" : "free");
        fs::create_directories(dest);
        if (taken)
            work.Write(fs::relative(dest, work.Path()).string() + "/Rapport annuel.txt", "mine");
        AssemblerFlow flow(view, windows, host, failing);
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        ASSERT_TRUE(flow.DescribeSource(first));
        const AssembleOutcome outcome = flow.Run(dest);
        const std::string kept = dest + "/Rapport annuel.txt.cab";
        EXPECT_EQ(ReadAll(kept), ReadAll(cab));
        std::vector<std::string> listing{"Rapport annuel.txt.cab"};
        if (taken) {
            listing.insert(listing.begin(), "Rapport annuel.txt");
            EXPECT_EQ(ReadAll(dest + "/Rapport annuel.txt"), "mine");
        }
        EXPECT_EQ(Listing(dest), listing);
        EXPECT_EQ(LastPageOf(outcome).text,
                  "The archive could not be unpacked in full: it is kept as the archive \"" + kept +
                      "\".");
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
    }
}

// The password window of a test, which also changes the machine as the window closes.
class PasswordThen : public WizardWindows {
public:
    PasswordThen(std::string password, std::function<void()> then)
        : password_(std::move(password)), then_(std::move(then)) {}
    std::optional<std::string> ConfirmPassword(const std::string&) override {
        if (then_) then_();
        return password_;
    }
    bool RequestDisk(int32_t) override { return false; }

private:
    std::string password_;
    std::function<void()> then_;
};

// A decryption that could not write its output is not taken for a wrong passphrase: the box
// says the temporary folder is full and where it is, and the data is kept encrypted.
TEST_F(AssemblerLastPageTest, AFullTemporaryFolderIsNotTakenForAWrongPassphrase) {
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 23));
    const std::string enc = TeaEncrypt(LoadTea(), plain, "secret");
    const std::string first = SplitInto(enc, "plain.bin", "pieces", 0, 2);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    std::unique_ptr<testing::FakeDisks> disks;
    const struct Case {
        const char* what;
        const char* password;
        std::function<void()> then;
        bool full;
    } cases[] = {
        {"a file-size limit, the right passphrase", "secret",
         [&] {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = unlimited;
             small.rlim_cur = 10000;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         true},
        {"too little free space", "wrong",
         [&] {
             disks = std::make_unique<testing::FakeDisks>();
             disks->freeBytes = 1000;
         },
         true},
        {"room enough, a wrong passphrase", "wrong", {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dest = work.File("out" + std::to_string(n++));
        ScriptedPrompter p;
        p.Answer(Answer::Cancel);
        if (!c.full) p.Answer(Answer::OK);
        PasswordThen password(c.password, c.then);
        ucAssembler w(nullptr, &password, host);
        Join(w, first, dest);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, SIG_DFL);
        disks.reset();
        ASSERT_EQ(p.boxes.size(), c.full ? 1u : 2u);
        const std::string kept = dest + "/plain.bin.eid2.enc";
        EXPECT_EQ(ReadAll(kept), ReadAll(enc));
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
        if (c.full) {
            EXPECT_EQ(p.boxes[0].title, "Temporary folder full");
            EXPECT_EQ(p.boxes[0].style, mb::RetryCancel | mb::Critical);
            EXPECT_NE(p.boxes[0].text.find("the temporary folder " + tmp.Path() + " has no room"),
                      std::string::npos)
                << p.boxes[0].text;
            EXPECT_EQ(Text(w), "The temporary folder \"" + tmp.Path() +
                                   "\" had no room to decrypt "
                                   "the data: it is kept, still encrypted, as \"" +
                                   kept + "\".");
        } else {
            EXPECT_EQ(p.boxes[0].title, "Decryption passphrase rejected");
            EXPECT_EQ(Text(w), "The data was not decrypted: it is kept, still encrypted, as \"" +
                                   kept + "\".");
        }
    }
}

// Replacing a file of the user with data from another file system copies the data in under
// the unfinished name first: the user's file goes only once the data has arrived, and a
// ".part" already there is neither replaced nor written into.
TEST_F(AssemblerLastPageTest, DataFromAnotherFileSystemReplacesAFileOnlyOnceItHasArrived) {
    const std::string other = FolderOnAnotherFileSystem(work.Path());
    if (other.empty()) GTEST_SKIP() << "no second file system for the temporary folder";
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 24));
    const std::string first = SplitInto(plain, "plain.bin", "pieces", 3);
    for (bool partThere : {true, false}) {
        SCOPED_TRACE(partThere ? "a .part left in the destination" : "no .part there");
        testing::ScopedEnv tmpdir("TMPDIR", other);
        const std::string dest = work.File(partThere ? "with_part" : "without_part");
        const std::string mine =
            work.Write(fs::relative(dest, work.Path()).string() + "/plain.bin", "mine");
        if (partThere)
            work.Write(fs::relative(dest, work.Path()).string() + "/plain.bin.part", "left");
        ScriptedPrompter p;
        p.Answer(Answer::OK).Answer(Answer::Yes);
        if (partThere) p.Answer(Answer::OK);
        ucAssembler w(nullptr, &windows, host);
        Join(w, first, dest);
        ASSERT_GE(p.boxes.size(), 2u);
        EXPECT_EQ(p.boxes[1].title, "File already exists");
        EXPECT_TRUE(fs::is_empty(other));
        if (partThere) {
            EXPECT_EQ(ReadAll(mine), "mine");
            EXPECT_EQ(ReadAll(mine + ".part"), "left");
            ASSERT_EQ(p.boxes.size(), 3u);
            EXPECT_EQ(KeptPath(p.boxes[2]), dest + "/plain (2).bin");
            EXPECT_EQ(ReadAll(dest + "/plain (2).bin"), ReadAll(plain));
            EXPECT_EQ(Text(w), "The data could not be moved to \"" + mine + "\": it is kept as \"" +
                                   dest + "/plain (2).bin\".");
        } else {
            EXPECT_EQ(ReadAll(mine), ReadAll(plain));
            EXPECT_EQ(Listing(dest), std::vector<std::string>{"plain.bin"});
        }
    }
    fs::remove_all(other);
}

// Moved in under the unfinished name, the data whose final name cannot be taken after all (a
// folder took the user's file's place meanwhile) is said to be where it arrived, not in the
// temporary folder it has left.
TEST_F(AssemblerLastPageTest, DataFromAnotherFileSystemThatCannotTakeItsNameIsSaidToBeWhereItIs) {
    const std::string other = FolderOnAnotherFileSystem(work.Path());
    if (other.empty()) GTEST_SKIP() << "no second file system for the temporary folder";
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 25));
    const std::string first = SplitInto(plain, "plain.bin", "pieces", 3);
    testing::ScopedEnv tmpdir("TMPDIR", other);
    const std::string dest = work.File("taken");
    const std::string mine = work.Write("taken/plain.bin", "mine");
    testing::OpenHook folderInstead("/taken/plain.bin.part", [&] {
        fs::remove(mine);
        fs::create_directory(mine);
    });
    ScriptedPrompter p;
    p.Answer(Answer::OK).Answer(Answer::Yes).Answer(Answer::OK);
    ucAssembler w(nullptr, &windows, host);
    Join(w, first, dest);
    EXPECT_TRUE(testing::OpenHook::Ran());
    ASSERT_EQ(p.boxes.size(), 3u);
    EXPECT_EQ(p.boxes[1].title, "File already exists");
    EXPECT_EQ(p.boxes[2].title, "Assembled data kept");
    const std::string kept = dest + "/plain.bin.part";
    EXPECT_EQ(KeptPath(p.boxes[2]), kept);
    EXPECT_EQ(ReadAll(kept), ReadAll(plain));
    EXPECT_NE(Text(w).find("it is kept as \"" + kept + "\"."), std::string::npos) << Text(w);
    EXPECT_TRUE(fs::is_empty(other));
    fs::remove_all(other);
}

}  // namespace
}  // namespace kb
