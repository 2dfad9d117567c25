// Gathering a selection into one archive: what an archive cannot hold as it was given is refused
// or asked about before anything is written, and a file that changes while it is read stops the
// gathering.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <tuple>

#include "app/core/temp_manager.h"
#include "app/core/testing/row_name.h"
#include "app/ui/tests/flows/split_wizard_flow_fixture.h"
#include "platform/cab_archive.h"

namespace kb::testing {
namespace {

namespace fs = std::filesystem;

class SplitGatherTest : public SplitWizardFlowTest {
protected:
    void SetUp() override {
        SplitWizardFlowTest::SetUp();
        tmp_ = std::make_unique<ScopedEnv>("TMPDIR", tmpFolder.Path());
    }
    void TearDown() override {
        TempManager::Instance().RemoveAllTempFiles();
        SplitWizardFlowTest::TearDown();
    }

    // Next from the options stage with this selection, as the source stage hands it over.
    void Gather(const std::vector<std::string>& folders, const std::vector<std::string>& paths = {},
                bool compress = false) {
        for (const std::string& p : paths) multi.files.Add(p, false);
        multi.folders = folders;
        multi.rows = static_cast<int>(folders.size() + paths.size());
        flow.intro.multiFile = true;
        flow.SplitWizStage = 1;
        flow.cmdSplitWizNext_Click();
        flow.cmdSplitWizNext_Click();
        ASSERT_EQ(flow.SplitWizStage, 3);
        flow.cmpEnc.useCompression = compress;
        flow.cmdSplitWizNext_Click();
    }
    static bool ArchiveRegistered() {
        try {
            TempManager::Instance().GetTempFilePath("Archive");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Nothing was gathered: back at the source stage, no archive made or left.
    void ExpectNothingWritten() {
        EXPECT_EQ(flow.SplitWizStage, 2);
        EXPECT_FALSE(busy);
        EXPECT_FALSE(ArchiveRegistered());
        EXPECT_TRUE(fs::is_empty(tmpFolder.Path()));
    }
    std::string Folder(const std::string& name) {
        fs::create_directories(files.File(name));
        return files.File(name);
    }

    TempFolder tmpFolder;

private:
    std::unique_ptr<ScopedEnv> tmp_;
};

// An archive counts its files in 16 bits. A folder of 256 files selected 256 times gives 65,536
// entries without 65,536 files on the disk; an empty folder beside it shows whether the count
// passed (its question comes after the refusals).
TEST_F(SplitGatherTest, MoreFilesThanAnArchiveCountsAreRefusedBeforeAnythingIsWritten) {
    const std::string many = Folder("many");
    for (int i = 0; i < 256; ++i) std::ofstream(many + "/f" + std::to_string(i));
    const std::string rest = Folder("rest");
    for (int i = 0; i < 255; ++i) std::ofstream(rest + "/r" + std::to_string(i));
    const std::string hollow = Folder("hollow");

    std::vector<std::string> atLimit(255, many);  // 65,280 + 255 = 65,535 files
    atLimit.push_back(rest);
    atLimit.push_back(hollow);
    prompter.Answer(Answer::No);
    Gather(atLimit);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Empty folders");
    ExpectNothingWritten();

    std::vector<std::string> over(256, many);
    over.push_back(hollow);
    prompter.boxes.clear();
    prompter.Answer(Answer::OK);
    flow.SplitWizStage = 1;
    Gather(over);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Selection too large");
    EXPECT_EQ(prompter.boxes[0].text,
              "The selection holds 65,536 files, which is more than one archive can hold "
              "(65,535). Please split a smaller selection, or split its folders one at a time.");
    ExpectNothingWritten();
}

// A change made to a file of the selection while it is gathered.
struct GatherChange {
    const char* what;
    std::function<void(const std::string&)> change;
};

void PrintTo(const GatherChange& c, std::ostream* out) { *out << c.what; }

const GatherChange kGatherChanges[] = {
    {"grown", [](const std::string& p) { std::ofstream(p, std::ios::app) << "more lines\n"; }},
    {"shrunk", [](const std::string& p) { fs::resize_file(p, 1000); }},
    {"rewritten at its length",
     [](const std::string& p) {
         const int fd = open(p.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(pwrite(fd, "X", 1, 10), 1);
         struct stat st {};
         fstat(fd, &st);
         const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 5, 0}};
         futimens(fd, times);
         close(fd);
     }},
};

// A log or a download that grows, shrinks or is rewritten while the selection is gathered would
// leave it, or the files stored after it, wrong in the archive without a word.
class AFileThatChanges : public SplitGatherTest,
                         public ::testing::WithParamInterface<std::tuple<GatherChange, bool>> {};

TEST_P(AFileThatChanges, WhileItIsGatheredStopsTheGathering) {
    const GatherChange& c = std::get<0>(GetParam());
    const bool compress = std::get<1>(GetParam());
    const std::string docs = Folder("docs");
    files.Write("docs/a.txt", std::string(5000, 'a'));
    const std::string log = files.Write("docs/b.log", std::string(70000, 'b'));
    files.Write("docs/c.txt", std::string(3000, 'c'));
    // The selection is read on the first blocking call; the archive is built on the
    // second, and the log changes as that one begins.
    int calls = 0;
    runner = [&](const std::function<void()>& work, const std::function<void()>& poll) {
        if (++calls == 2) c.change(log);
        work();
        if (poll) poll();
    };
    prompter.boxes.clear();
    prompter.Answer(Answer::OK);
    flow.SplitWizStage = 1;
    Gather({docs}, {}, compress);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "File changed while gathering");
    EXPECT_NE(prompter.boxes[0].text.find("'" + log + "' changed"), std::string::npos)
        << prompter.boxes[0].text;
    ExpectNothingWritten();
    EXPECT_EQ(splitter.BigFile(), "");
}

INSTANTIATE_TEST_SUITE_P(SplitGatherTest, AFileThatChanges,
                         ::testing::Combine(::testing::ValuesIn(kGatherChanges), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<GatherChange, bool>>& info) {
                             return testing::RowName(std::get<0>(info.param).what) +
                                    (std::get<1>(info.param) ? "Compressed" : "");
                         });

TEST_F(SplitGatherTest, EmptyFoldersAreNamedAndTheUserDecides) {
    const std::string docs = Folder("docs");
    const std::string data = files.Write("docs/a.txt", "kept");
    const std::string empty = Folder("docs/empty");
    const std::string deeper = Folder("docs/sub/deeper");
    const std::string piped = Folder("docs/piped");
    ASSERT_EQ(mkfifo((piped + "/fifo").c_str(), 0600), 0);  // left out, so the folder is empty
    const std::string lone = Folder("lone");

    prompter.Answer(Answer::No);
    Gather({docs, lone});
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Empty folders");
    EXPECT_EQ(prompter.boxes[0].style, mb::YesNo | mb::Question);
    EXPECT_EQ(prompter.boxes[0].text,
              "An archive holds files only, so these 4 empty folders will not come back when the "
              "series is joined:\r" +
                  empty + "\r" + piped + "\r" + deeper + "\r" + lone +
                  "\r\rDo you want to continue without them?");
    ExpectNothingWritten();

    // Yes: the files are gathered all the same.
    prompter.boxes.clear();
    prompter.Answer(Answer::Yes);
    flow.SplitWizStage = 1;
    multi.files = FileList();
    Gather({lone}, {data});
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text,
              "An archive holds files only, so the empty folder below will not come back when the "
              "series is joined:\r" +
                  lone + "\r\rDo you want to continue without it?");
    EXPECT_EQ(flow.SplitWizStage, 4);
    ASSERT_TRUE(ArchiveRegistered());
    EXPECT_EQ(splitter.BigFile(), TempManager::Instance().GetTempFilePath("Archive"));
    TempFolder out;
    platform::ExtractCab(splitter.BigFile(), out.Path());
    EXPECT_EQ(ReadAll(out.File("a.txt")), "kept");
}

// An archive takes "\" for a folder separator: "a\b.txt" would come back as a folder "a" holding
// "b.txt".
TEST_F(SplitGatherTest, NamesHoldingABackslashAreRefusedBeforeAnythingIsWritten) {
    const std::string docs = Folder("docs");
    files.Write("docs/fine.txt", "fine");
    const std::string file = files.Write("docs/a\\b.txt", "one");
    const std::string folder = Folder("docs/x\\y");
    files.Write("docs/x\\y/inner.txt", "two");
    const std::string top = files.Write("top\\name.bin", "three");
    prompter.Answer(Answer::OK);
    Gather({docs}, {top});
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Names an archive cannot hold");
    EXPECT_EQ(prompter.boxes[0].text,
              "These files and folders have a \"\\\" in their names, which an archive takes as a "
              "folder separator; they would come back under other names:\r" +
                  top + "\r" + file + "\r" + folder +
                  "\r\rPlease rename them, or take them out of the selection.");
    ExpectNothingWritten();
}

}  // namespace
}  // namespace kb::testing
