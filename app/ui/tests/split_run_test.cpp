// Real splits from the wizard: one file in both piece formats, compressed, a gathered
// selection, encrypted with the Tea plug-in, and the ways the preparation can fail.
#include <QCheckBox>
#include <QRadioButton>
#include <QTreeWidget>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <optional>

#include "app/core/task_folder.h"
#include "app/pluginhost/plugin_autoload.h"
#include "app/pluginhost/kbplugin.h"
#include "app/pluginhost/plugin_text.h"
#include "app/ui/common/uc_progress_panel.h"
#include "app/ui/dialogs/qt_wizard_windows.h"
#include "app/ui/splitter/split_stage_source_multi.h"
#include "app/ui/tests/password_window_click.h"
#include "app/ui/tests/split_run_fixture.h"
#include "platform/cab_archive.h"
#include "platform/crc32.h"

namespace kb {
namespace {

using testing::ReadAll;
using testing::SplitRunTest;

TEST_F(SplitRunTest, OneFileInEitherPieceFormatJoinsBackToTheSameBytes) {
    // Each pass splits with one of the two piece formats, whose radio buttons sit in
    // `optFileFormatting_` at indices 0 and 1, and ends by emptying the destination and dropping
    // the window so that the next pass starts on a fresh window and an empty folder.
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        // The size grows by one byte per format (300,000, then 300,001), so the two passes never
        // split the same bytes and a join cannot pass by reading the earlier pass's pieces.
        const std::string data = MakeFile(source.File("data.bin"), 300'000 + format);
        Open();
        ToOptions("data.bin");
        ClickWidget(window->SplitterWizard().fSplitStageCmpEnc_->optFileFormatting_[format]);
        // With 100-kilobyte pieces the 300,000-byte file spans several pieces, so the join has to
        // cross piece boundaries.
        ToRange(100);
        // Without compression there is no temporary copy: the series is cut straight from the
        // user's file, stored under its plain name.
        EXPECT_EQ(Splitter().CompressionID, 0);
        EXPECT_EQ(Splitter().BigFile(), source.File("data.bin"));
        EXPECT_EQ(Splitter().FilenameToStore, "data.bin");
        // Next on stage 6 runs the split; once it is done the window is expected back on the front
        // page tab.
        Click("cmdSplitWizNext");
        ExpectUnlocked();
        EXPECT_EQ(window->SelectedTabKey(), "Frontpage");
        EXPECT_EQ(Join(dest.File("data.001")), data);
        EXPECT_TRUE(std::filesystem::exists(source.File("data.bin"))) << "the user's file stays";
        std::filesystem::remove_all(dest.Path());
        std::filesystem::create_directories(dest.Path());
        window.reset();
    }
}

TEST_F(SplitRunTest, OneFileCompressedKeepsItsOwnStoredNameAndTheArchiveReadsBack) {
    const std::string data = MakeFile(source.File("report.txt"), 200'000);
    Open();
    ToOptions("report.txt");
    // Compressing a single file gives `CompressionID` 2 and a temporary archive in place of the
    // user's file.
    Click("chkUseCompression");
    ToRange(64);
    EXPECT_EQ(Splitter().CompressionID, 2);
    EXPECT_EQ(Splitter().FilenameToStore, "report.txt");
    const std::string archive = Splitter().BigFile();
    // The fixture's `SetUp` points TMPDIR at `tmpFolder`, so the archive must land directly in it
    // and be registered under the name "Archive".
    EXPECT_EQ(std::filesystem::path(archive).parent_path(), tmpFolder.Path());
    EXPECT_EQ(archive, TempManager::Instance().GetTempFilePath("Archive"));
    Click("cmdSplitWizNext");
    ExpectUnlocked();
    EXPECT_FALSE(std::filesystem::exists(archive)) << "the temporary archive is removed";

    const std::string joined = Join(dest.File("report.001"));
    ASSERT_FALSE(joined.empty());
    // The joined bytes are written out as a .cab so that cabextract can test them and `ExtractCab`
    // can unpack the stored name back to the original data.
    const std::string cab = tmpFolder.File("joined.cab");
    std::ofstream(cab, std::ios::binary) << joined;
    EXPECT_TRUE(CabextractAccepts(cab));
    testing::TempFolder out;
    platform::ExtractCab(cab, out.Path());
    EXPECT_EQ(testing::ReadAll(out.File("report.txt")), data);
}

TEST_F(SplitRunTest, ASelectionIsGatheredInListOrderWithoutFollowingLinksOrFifos) {
    MakeFile(source.File("one.bin"), 40'000, 1);
    MakeFile(source.File("two.bin"), 30'000, 2);
    const std::string inner = MakeFile(source.File("docs/sub/inner.txt"), 5'000, 3);
    MakeFile(source.File("elsewhere/secret.txt"), 100, 4);
    // The link points out of docs at elsewhere, so `secret.txt` would show up in the listing if
    // the gathering followed links.
    std::filesystem::create_directory_symlink(source.File("elsewhere"), source.File("docs/link"));
    // A named pipe in the gathered folder; opening it for reading would wait for a writer, so it
    // must be passed over.
    ASSERT_EQ(mkfifo(source.File("docs/pipe").c_str(), 0600), 0);
    Open();
    auto* multi = window->SplitterWizard().fSplitStageSelectSourceMulti_;
    Click("optSplitMultiFile");
    Click("cmdSplitWizNext");
    // two.bin is added before one.bin, against name order, so the listing shows whether the list
    // order is kept.
    multi->AddFileFromCommandLine(source.File("two.bin"));
    multi->AddFileFromCommandLine(source.File("one.bin"));
    multi->AddFolderFromCommandLine(source.File("docs"));
    // The series name gives the stored name "Bundle.cab" and the piece names Bundle.001 onward.
    Type("txtSeriesName", "Bundle");
    Click("cmdSplitWizNext");
    ASSERT_EQ(Stage(), 3);
    ToRange(32);
    // A gathered selection gets `CompressionID` 1, where the single compressed file above gets 2.
    EXPECT_EQ(Splitter().CompressionID, 1);
    EXPECT_EQ(Splitter().FilenameToStore, "Bundle.cab");
    Click("cmdSplitWizNext");
    ExpectUnlocked();

    const std::string joined = Join(dest.File("Bundle.001"));
    ASSERT_FALSE(joined.empty());
    const std::string cab = tmpFolder.File("bundle.cab");
    std::ofstream(cab, std::ios::binary) << joined;
    EXPECT_TRUE(CabextractAccepts(cab));
    const std::string list = Listing(cab);
    EXPECT_LT(list.find("two.bin"), list.find("one.bin")) << list;
    EXPECT_NE(list.find("docs/sub/inner.txt"), std::string::npos) << list;
    // Neither the link's target nor the pipe made it into the archive.
    EXPECT_EQ(list.find("secret"), std::string::npos) << list;
    EXPECT_EQ(list.find("pipe"), std::string::npos) << list;
}

// Selections often hold files of one name from different folders: each is stored under a name
// of its own and comes back out of the archive.
TEST_F(SplitRunTest, SameNamedFilesFromDifferentFoldersAreGatheredUnderNamesOfTheirOwn) {
    // Different seeds give the two readme files different bytes, so each extracted file can be
    // matched to its source.
    const std::string first = MakeFile(source.File("a/readme.txt"), 1000, 1);
    const std::string second = MakeFile(source.File("b/readme.txt"), 1500, 2);
    Open();
    auto* multi = window->SplitterWizard().fSplitStageSelectSourceMulti_;
    Click("optSplitMultiFile");
    Click("cmdSplitWizNext");
    multi->AddFileFromCommandLine(source.File("a/readme.txt"));
    multi->AddFileFromCommandLine(source.File("b/readme.txt"));
    Type("txtSeriesName", "Notes");
    Click("cmdSplitWizNext");
    ToRange(32);
    Click("cmdSplitWizNext");
    ExpectUnlocked();
    // The name clash is settled without any box.
    EXPECT_TRUE(prompter.boxes.empty());

    const std::string joined = Join(dest.File("Notes.001"));
    ASSERT_FALSE(joined.empty());
    const std::string cab = tmpFolder.File("notes.cab");
    std::ofstream(cab, std::ios::binary) << joined;
    testing::TempFolder out;
    // `-d` extracts every file of the archive into `out`; a nonzero exit status fails the test
    // here.
    ASSERT_EQ(std::system(("cabextract -q -d '" + out.Path() + "' '" + cab + "'").c_str()), 0);
    EXPECT_EQ(testing::ReadAll(out.File("readme.txt")), first);
    // The second file with the same name is stored with " (2)" between its stem and its extension.
    EXPECT_EQ(testing::ReadAll(out.File("readme (2).txt")), second);
}

// Files larger than the limit cannot be written while it holds, as on a full disk.
class FileSizeLimit {
public:
    // The current limit and SIGXFSZ handler are saved first. Ignoring SIGXFSZ makes a write past
    // the limit fail with EFBIG rather than end the process, and only the soft limit is lowered,
    // so the destructor can raise it again.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is raised before the old handler returns, so no write past the lowered limit
        // can meet a default SIGXFSZ in between.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

// The box names the real cause below the likely one, and the wizard goes back to the source.
TEST_F(SplitRunTest, AnArchiveThatCannotBeBuiltGoesBackToTheSelection) {
    struct Case {
        const char* what;
        bool vanishes;  // y.bin is removed after the selection was made
        // A text the box must contain: the vanished file's path, or the system message for EFBIG.
        std::string cause;
    } cases[] = {
        {"a selected file vanished", true, source.File("b/y.bin")},
        {"the temporary folder is full", false, std::strerror(EFBIG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are made again on each pass because the first pass deletes y.bin. At 100,000
        // bytes, x.bin alone is larger than the 64 KiB limit of the second case, so the archive
        // cannot be finished.
        MakeFile(source.File("a/x.bin"), 100'000, 1);
        MakeFile(source.File("b/y.bin"), 1000, 2);
        Open();
        auto* multi = window->SplitterWizard().fSplitStageSelectSourceMulti_;
        Click("optSplitMultiFile");
        Click("cmdSplitWizNext");
        multi->AddFileFromCommandLine(source.File("a/x.bin"));
        multi->AddFileFromCommandLine(source.File("b/y.bin"));
        Click("cmdSplitWizNext");
        // The file goes only after stage 2 has accepted the selection, so it is the archive
        // building that runs into the missing file.
        if (c.vanishes) std::filesystem::remove(source.File("b/y.bin"));
        prompter.boxes.clear();
        prompter.Answer(Answer::OK);
        {
            // The limit lasts only for the click that builds the archive: it is lifted when the
            // block ends, before the checks.
            std::optional<FileSizeLimit> full;
            if (!c.vanishes) full.emplace(64 * 1024);
            Click("cmdSplitWizNext");
        }
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].title, "Problem creating CAB file");
        EXPECT_NE(prompter.boxes[0].text.find(c.cause), std::string::npos)
            << prompter.boxes[0].text;
        EXPECT_EQ(Stage(), 2);
        EXPECT_FALSE(Child("fSplitStageSelectSourceMulti")->isHidden());
        ExpectUnlocked();
        // `GetTempFilePath` throws for a name that is not registered, so reaching the catch means
        // no "Archive" entry is left.
        bool registered = true;
        try {
            TempManager::Instance().GetTempFilePath("Archive");
        } catch (const std::exception&) {
            registered = false;
        }
        // A half-written archive, a partial copy of the user's files, is not left behind.
        EXPECT_FALSE(registered);
        EXPECT_TRUE(std::filesystem::is_empty(tmpFolder.Path()));
        // The window and every temporary file go, so the next case starts from nothing.
        window.reset();
        TempManager::Instance().RemoveAllTempFiles();
    }
}

TEST_F(SplitRunTest, ASelectionTooLargeForOneArchiveIsRefusedBeforeAnythingIsWritten) {
    // Two files of 1,100,000,000 bytes each, 2,200,000,000 together, take no real disk space but
    // count at full size.
    for (const char* name : {"a.img", "b.img"}) {
        { std::ofstream(source.File(name)); }
        std::filesystem::resize_file(source.File(name), 1'100'000'000);  // sparse
    }
    PrepareSelection({source.File("a.img"), source.File("b.img")});
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Selection too large");
    EXPECT_EQ(Stage(), 2);
    ExpectUnlocked();
    // The refusal comes before any writing: no "Archive" is registered and the temporary folder
    // holds nothing.
    EXPECT_THROW(TempManager::Instance().GetTempFilePath("Archive"), std::exception);
    EXPECT_TRUE(std::filesystem::is_empty(tmpFolder.Path()));
}

TEST_F(SplitRunTest, TheSelectionLimitIsTheLastByteOneArchiveHolds) {
    // Under a small file-size limit, a selection the size check lets through fails as soon as
    // the archive is written, so no test writes 2 GB.
    constexpr uint64_t half = platform::kCabMaxTotalBytes / 2;
    for (uint64_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        prompter.boxes.clear();
        for (const char* name : {"a/x.img", "b/y.img"}) {
            std::filesystem::create_directories(
                std::filesystem::path(source.File(name)).parent_path());
            { std::ofstream(source.File(name)); }
        }
        std::filesystem::resize_file(source.File("a/x.img"), half);  // sparse
        std::filesystem::resize_file(source.File("b/y.img"), half + extra);
        {
            // The 1 MiB limit makes a selection that passed the check fail as soon as writing
            // passes 1 MiB, which produces the CAB error box rather than the size box.
            FileSizeLimit full(1 << 20);
            PrepareSelection({source.File("a/x.img"), source.File("b/y.img")});
        }
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].title,
                  extra ? "Selection too large" : "Problem creating CAB file");
        EXPECT_EQ(Stage(), 2);
        ExpectUnlocked();
        window.reset();
        TempManager::Instance().RemoveAllTempFiles();
    }
}

TEST_F(SplitRunTest, PiecesNamedLikeFilesInTheDestinationAreAskedForOnceAndNoKeepsTheStage) {
    const std::string data = MakeFile(source.File("data.bin"), 300'000);
    // data.002 is the name the second piece will take, so the split would overwrite the user's
    // file.
    const std::string old = dest.File("data.002");
    std::ofstream(old) << "the user's";
    Open();
    ToOptions("data.bin");
    ToRange(100);
    prompter.Answer(Answer::No);
    Click("cmdSplitWizNext");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Files already exist");
    // The second button, not the one that replaces, is the default.
    EXPECT_EQ(prompter.boxes[0].DefaultButton(), mb::DefaultButton2);
    EXPECT_EQ(prompter.boxes[0].text,
              old + " already exists. Replace it with a fragment of this split?");
    EXPECT_EQ(Stage(), 6);
    EXPECT_FALSE(Child("fSplitStageFragRange")->isHidden());
    ExpectUnlocked();
    EXPECT_EQ(ReadAll(old), "the user's");
    // Only the user's file is in the destination: no piece was written before the answer.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dest.Path()), {}), 1);

    // Yes: the split runs as into an empty folder, and is not asked about again.
    prompter.Answer(Answer::Yes);
    Click("cmdSplitWizNext");
    // The Yes run adds exactly one box, so the clash is not asked about a second time.
    EXPECT_EQ(prompter.boxes.size(), 2u);
    EXPECT_EQ(Stage(), 1);
    EXPECT_EQ(Join(dest.File("data.001")), data);
    // The list of pieces that were agreed to be replaced is empty once the split has finished.
    EXPECT_TRUE(Splitter().ReplaceExistingPieces.empty());
}

TEST_F(SplitRunTest, EncryptedThroughTeaAfterAWrongConfirmationDecryptsBack) {
    // The Tea plug-in is loaded and enabled, so it is there to be chosen as the encryptor.
    const int16_t tea = LoadTicked(KB_TEA_PLUGIN);
    const std::string data = MakeFile(source.File("secret.doc"), 150'000);
    Open();
    ToOptions("secret.doc");
    Click("chkUseEnc");
    Type("txtPassword", "open sesame");
    // Two retyped passwords are queued: the first differs only by case, which raises the box
    // answered with Retry, and the second matches.
    windows.TypePassword("open sesamE").TypePassword("open sesame");
    prompter.Answer(Answer::Retry);
    ToRange(50);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Password validation error");
    EXPECT_EQ(Splitter().EncryptionID, 2);
    EXPECT_EQ(Splitter().CompressionID, 0);
    // With encryption but no compression, the series is cut from the encrypted temporary copy
    // registered as "EncArchive".
    EXPECT_EQ(Splitter().BigFile(), TempManager::Instance().GetTempFilePath("EncArchive"));
    Click("cmdSplitWizNext");
    ExpectUnlocked();

    // Piece 1's header holds the CRC-32 of the data before encryption, after the stored name.
    const std::string first = testing::ReadAll(dest.File("secret.001"));
    // For the 10-byte name "secret.doc" the CRC begins at byte 50 + 4 + 2 + 10 = 66.
    const size_t at = 50 + 4 + 2 + std::string("secret.doc").size();
    ASSERT_GT(first.size(), at + 4);
    uint32_t stored = 0;
    // The four bytes are read little-endian: the loop shifts in byte 3 first and byte 0 last, so
    // `first[at]` ends up as the lowest byte.
    for (int i = 3; i >= 0; --i) stored = (stored << 8) | static_cast<uint8_t>(first[at + i]);
    EXPECT_EQ(stored, platform::Crc32(data.data(), data.size(), 0));

    const std::string joined = Join(dest.File("secret.001"));
    ASSERT_FALSE(joined.empty());
    const std::string enc = tmpFolder.File("joined.enc");
    const std::string back = tmpFolder.File("back.doc");
    std::ofstream(enc, std::ios::binary) << joined;
    // The joined bytes are decrypted back through the plug-in's decrypt command, given the source
    // path, the output path and the password; 0 is expected as the result.
    PluginTextArg a1(enc), a2(back), a3("open sesame");
    int32_t zero = 0;
    ASSERT_EQ(
        host.CallPluginMain(tea, PLUGIN_CMD_DECRYPT_FILE, a1.Var(), a2.Var(), a3.Var(), &zero), 0);
    EXPECT_EQ(testing::ReadAll(back), data);
}

// With no encryptor enabled, ticking encryption says where one comes from: the plug-in manager
// enables an encryptor that is installed but switched off; only with none installed is the
// user sent for one.
TEST_F(SplitRunTest, EncryptionWithoutAnEnabledEncryptorSaysWhereToGetOrEnableOne) {
    MakeFile(source.File("plain.txt"), 1000);
    const std::string fetch =
        "There are no encryption plug-ins installed and enabled. Please obtain one from the "
        "Kestrelbinder web site and install it through the plug-in manager.";
    const std::string enable =
        "There are no encryption plug-ins enabled. The encryptor \"TEA Encryption\" is "
        "installed but disabled: tick it on the Plugins page of the Configuration tab (the "
        "plug-in manager) to enable it.";
    // The first pass runs with no plug-in at all and the second with Tea listed but unticked, and
    // each expects its own message.
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        if (installed) {
            // As the program's start lists it: loaded, but not ticked.
            home.Write("Plugins/Plugins.lst",
                       "#Created by: Tarnwolde Kestrelbinder 4.0\r\n#It is not recommended that "
                       "you try to modify this file.\r\n#If you want to reset the plugin list "
                       "delete this file instead.\r\n0" KB_TEA_PLUGIN "\r\n~end~\r\n");
            // The leading 0 on the plug-in's line in the list leaves it loaded but unticked, as
            // the two assertions that follow check.
            AutoloadPlugins(host);
            ASSERT_EQ(host.PluginList.Count(), 1);
            ASSERT_FALSE(host.PluginList.Ticked(1));
        }
        Open();
        ToOptions("plain.txt");
        prompter.boxes.clear();
        prompter.Answer(Answer::OK);
        Click("chkUseEnc");
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].title, "No encryptors available");
        EXPECT_EQ(prompter.boxes[0].text, installed ? enable : fetch);
        // After the box the encryption box is unticked again.
        EXPECT_FALSE(Child<QCheckBox>("chkUseEnc")->isChecked());
        window.reset();
    }
}

// Compressed, then encrypted: once the encrypted copy is written the plain archive is gone from
// the temporary folder, and a task saved meanwhile resumes from the encrypted copy alone.
TEST_F(SplitRunTest, ACompressedAndEncryptedSplitKeepsOnlyTheEncryptedCopyAndResumesFromIt) {
    const int16_t tea = LoadTicked(KB_TEA_PLUGIN);
    const std::string data = MakeFile(source.File("notes.txt"), 200'000);
    Open();
    ToOptions("notes.txt");
    Click("chkUseCompression");
    Click("chkUseEnc");
    Type("txtPassword", "pw");
    windows.TypePassword("pw");
    ToRange(50);
    EXPECT_EQ(Splitter().CompressionID, 2);
    EXPECT_EQ(Splitter().EncryptionID, 2);
    const std::string encrypted = Splitter().BigFile();
    EXPECT_EQ(encrypted, TempManager::Instance().GetTempFilePath("EncArchive"));
    // Once the encrypted copy exists, the plain archive is no longer registered, and the lookup
    // throws `KbError`.
    EXPECT_THROW(TempManager::Instance().GetTempFilePath("Archive"), KbError);
    std::vector<std::string> temporary;
    for (const auto& e : std::filesystem::directory_iterator(tmpFolder.Path()))
        temporary.push_back(e.path().string());
    EXPECT_EQ(temporary, std::vector<std::string>{encrypted}) << "the plain archive is gone";

    // `n` is captured by value into a mutable lambda and counts the event pumps; on the third one
    // Cancel is clicked on the progress panel, in the middle of the split because each piece takes
    // several 16384-byte chunks.
    prompter.OnDoEvents([this, n = 0]() mutable {
        if (++n == 3) ClickWidget(window->fSptProgPan()->findChild<QWidget*>("cmdCancel"));
    });
    // Replies queued in order for the prompts after the cancel: Yes, the name "Sealed", then OK.
    // The task is then expected as Sealed.uft.
    prompter.Answer(Answer::Yes).Type("Sealed").Answer(Answer::OK);
    Click("cmdSplitWizNext");
    ExpectUnlocked();
    const std::string task = UnfinishedTasksFolder() + "/Sealed.uft";
    ASSERT_TRUE(std::filesystem::exists(task));
    ASSERT_TRUE(std::filesystem::exists(encrypted)) << "the saved task needs the encrypted copy";
    // The hook is cleared so that the resumed split is not cancelled as well.
    prompter.OnDoEvents({});
    ActiveSplitter resumed;
    // The same segment size as `BeforeReset` sets, so the resumed split cuts the pieces the same
    // way.
    resumed.SegmentSize = 16384;
    resumed.SetResumeInfo(task);
    EXPECT_EQ(resumed.BigFile(), encrypted);
    resumed.Split();

    const std::string joined = Join(dest.File("notes.001"));
    ASSERT_FALSE(joined.empty());
    const std::string enc = tmpFolder.File("joined.enc"), cab = tmpFolder.File("joined.cab");
    std::ofstream(enc, std::ios::binary) << joined;
    PluginTextArg a1(enc), a2(cab), a3("pw");
    int32_t zero = 0;
    ASSERT_EQ(
        host.CallPluginMain(tea, PLUGIN_CMD_DECRYPT_FILE, a1.Var(), a2.Var(), a3.Var(), &zero), 0);
    testing::TempFolder out;
    platform::ExtractCab(cab, out.Path());
    EXPECT_EQ(testing::ReadAll(out.File("notes.txt")), data);
}

TEST_F(SplitRunTest, AFailingEncryptorOrACancelledConfirmationGoesBackToTheOptions) {
    // The test plug-in's encryptor fails, which raises the "Problem encrypting" box and leaves no
    // "EncArchive" registered.
    LoadTicked(KB_UI_TEST_PLUGIN_DIR "/ui_enc_failing.so");
    MakeFile(source.File("a.bin"), 20'000);
    Open();
    ToOptions("a.bin");
    Click("chkUseEnc");
    Type("txtPassword", "pw");
    windows.TypePassword("pw");
    prompter.Answer(Answer::OK);
    Click("cmdSplitWizNext");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Problem encrypting");
    EXPECT_EQ(Stage(), 3);
    EXPECT_FALSE(Child("fSplitStageCmpEnc")->isHidden());
    ExpectUnlocked();
    EXPECT_THROW(TempManager::Instance().GetTempFilePath("EncArchive"), std::exception);

    // "nope" does not match the password "pw", and Cancel on the mismatch box keeps the wizard on
    // the options.
    windows.TypePassword("nope");
    prompter.Answer(Answer::Cancel);
    Click("cmdSplitWizNext");
    // `boxes` was not cleared, so the newest box is the last one.
    EXPECT_EQ(prompter.boxes.back().title, "Password validation error");
    EXPECT_EQ(Stage(), 3);
    ExpectUnlocked();
}

// Cancel on the retyping window, or on the box after a mismatch, comes after compression: the
// split stops there, back at the options, and the compressed copy goes from the temporary
// folder.
TEST_F(SplitRunTest, CancellingThePasswordRetypeSplitsNothingAndLeavesNoTemporaryFiles) {
    LoadTicked(KB_TEA_PLUGIN);
    MakeFile(source.File("notes.txt"), 60'000);
    QWidget owner;
    // The first pass uses real password windows owned by `owner`; the second uses the scripted
    // ones.
    QtWizardWindows real(&owner);
    Open();
    ToOptions("notes.txt");
    Click("chkUseCompression");
    Click("chkUseEnc");
    Type("txtPassword", "pw");
    for (bool onWindow : {true, false}) {
        SCOPED_TRACE(onWindow ? "Cancel on the password window" : "Cancel after a mismatch");
        window->SplitterWizard().SetWizardWindows(onWindow ? static_cast<WizardWindows*>(&real)
                                                           : &windows);
        // `clicked` starts false, so the scripted pass expects no click on the real window.
        std::shared_ptr<bool> clicked = std::make_shared<bool>(false);
        if (onWindow) {
            clicked = testing::CancelPasswordWindowWhenShown();
        } else {
            windows.TypePassword("wp");
            prompter.Answer(Answer::Cancel);
        }
        Click("cmdSplitWizNext");
        EXPECT_EQ(*clicked, onWindow);
        EXPECT_EQ(Stage(), 3);
        EXPECT_FALSE(Child("fSplitStageCmpEnc")->isHidden());
        ExpectUnlocked();
        // Both folders are empty: the compressed copy is deleted and no pieces are written.
        EXPECT_TRUE(std::filesystem::is_empty(tmpFolder.Path()));
        EXPECT_TRUE(std::filesystem::is_empty(dest.Path()));
        // Cancel on the window raises no box; the mismatch raises exactly one.
        EXPECT_EQ(prompter.boxes.size(), onWindow ? 0u : 1u);
    }
}

TEST_F(SplitRunTest, ASourceThatVanishedIsNamedAndTheWizardReturnsToTheSource) {
    MakeFile(source.File("gone.bin"), 20'000);
    Open();
    ToOptions("gone.bin");
    // The file is removed after the options stage, so the preparation meets a source that is
    // missing.
    std::filesystem::remove(source.File("gone.bin"));
    prompter.Answer(Answer::OK);
    Click("cmdSplitWizNext");
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_NE(prompter.boxes[0].text.find(source.File("gone.bin")), std::string::npos);
    EXPECT_EQ(Stage(), 2);
    ExpectUnlocked();
}

TEST_F(SplitRunTest, GeneratorsWriteTheirFilesBesideThePieces) {
    LoadTicked(KB_UI_TEST_PLUGIN_DIR "/ui_gen_extra.so");
    MakeFile(source.File("data.bin"), 50'000);
    Open();
    ToOptions("data.bin");
    ToRange(20);
    // Turning extra files on fills the list with the loaded generator, which has to be ticked
    // before the split.
    Click("optExtraFilesOn");
    auto* list = Child<QTreeWidget>("lvExtraFilesList");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Extra file maker");
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    Click("cmdSplitWizNext");
    ExpectUnlocked();
    // The generator's 2000-byte file lands in the destination beside the pieces, and 50,000 bytes
    // in 20-kilobyte pieces reach at least a third piece.
    EXPECT_EQ(std::filesystem::file_size(dest.File("data.bin.gen7")), 2000u);
    EXPECT_TRUE(std::filesystem::exists(dest.File("data.003")));
}

}  // namespace
}  // namespace kb
