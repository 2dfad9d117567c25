// The splitter wizard's flow: the single-file source, the destination and the options stage.
#include "app/ui/tests/flows/split_wizard_flow_fixture.h"

#include "app/core/kb_error.h"
#include "app/core/text.h"

namespace kb {
namespace {

using testing::SplitWizardFlowTest;

// The open dialog is cancelled first, with the folder already set. The test checks the request's
// filter and title, and that a cancel leaves the file name empty. Then a three-gibibyte file in
// another folder is picked. The folder and the file path both move to that folder, and the info
// shows the full path, two carriage returns and the size.
TEST_F(SplitWizardFlowTest, TheOpenDialogMovesTheListsAndShowsTheFile) {
    flow.single.folder = files.Path();
    flow.single.filePath = files.Path();
    dialogs.Cancel();
    flow.cmdSingleSplitComDlg_Click();
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].fileName, files.Path() + "/*.*");
    EXPECT_EQ(dialogs.openRequests[0].title, "Please select the file you would like to split");
    EXPECT_TRUE(flow.single.fileName.empty());
    // Sizes past 32 bits show as they are.
    testing::TempFolder other;
    const std::string big = other.File("Big File");
    { std::ofstream(big, std::ios::binary); }
    // 3 << 30 is 3,221,225,472 bytes, above the largest signed 32-bit value of 2,147,483,647.
    std::filesystem::resize_file(big, 3ULL << 30);
    dialogs.ChooseFile(big);
    flow.cmdSingleSplitComDlg_Click();
    EXPECT_EQ(flow.single.folder, other.Path());
    EXPECT_EQ(flow.single.filePath, other.Path());
    EXPECT_EQ(flow.single.fileName, "Big File");
    EXPECT_EQ(flow.single.info, big + "\r\r" + FormatByteSize(3LL << 30));
    // 3,221,225,472 / 1,048,576 = 3072, so FormatByteSize writes this size in Mb.
    EXPECT_EQ(FormatByteSize(3LL << 30), "3072 Mb");
    EXPECT_TRUE(flow.nav.nextEnabled);
    // Another folder drops the choice.
    flow.single.folder = files.Path();
    // The change event runs after the folder is reassigned. The chosen file no longer lies in the
    // shown folder, so Next is disabled and the info goes back to its empty text.
    flow.SingleSplitFolder_Change();
    EXPECT_FALSE(flow.nav.nextEnabled);
    EXPECT_EQ(flow.single.info, "Nothing selected.");
}

// No gone.txt exists in the folder. The error text carries the full path built from filePath and
// fileName. The earlier info and the disabled Next survive the failure unchanged.
TEST_F(SplitWizardFlowTest, AFileThatCannotBeReadKeepsTheLabelAndNext) {
    flow.single.filePath = files.Path();
    flow.single.fileName = "gone.txt";
    flow.single.info = "before";
    flow.nav.nextEnabled = false;
    // Each queued answer is used by the next box the flow shows.
    prompter.Answer(Answer::OK);
    flow.SingleSplitFile_Click();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "Problem accessing file");
    EXPECT_EQ(prompter.boxes[0].text, "Unable to select file '" + files.File("gone.txt") +
                                          "' because of error: File not found");
    EXPECT_EQ(flow.single.info, "before");
    EXPECT_FALSE(flow.nav.nextEnabled);
}

// The first Next from stage 1 marks the wizard as in use. After a file is chosen, Next reaches
// stage 3, where format 1 is set. The file is then deleted, so Next at stage 3 shows the access
// box and drops back to stage 2. Once the file is remade, two Nexts reach stage 4 and the splitter
// holds format 1.
TEST_F(SplitWizardFlowTest, StageThreeTakesTheFormatAndGoesBackToTheSourceWhenTheFileHasGone) {
    const std::string path = MakeFile("a.bin", 50'000);
    flow.cmdSplitWizNext_Click();
    EXPECT_TRUE(flow.SplitWizInUse);
    dialogs.ChooseFile(path);
    flow.cmdSingleSplitComDlg_Click();
    flow.cmdSplitWizNext_Click();
    flow.cmpEnc.fileFormatting = 1;
    std::filesystem::remove(path);
    prompter.Answer(Answer::OK);
    flow.cmdSplitWizNext_Click();
    EXPECT_EQ(flow.SplitWizStage, 2);
    EXPECT_EQ(prompter.boxes.at(0).title, "Problem accessing file");
    // After the failed step, busy is false again and Back is enabled, so the window is left
    // usable.
    EXPECT_FALSE(busy);
    EXPECT_TRUE(flow.nav.backEnabled);
    MakeFile("a.bin", 50'000);
    flow.cmdSplitWizNext_Click();
    flow.cmdSplitWizNext_Click();
    EXPECT_EQ(flow.SplitWizStage, 4);
    EXPECT_EQ(splitter.FileFormat(), 1);
    // A file at the root of a volume keeps one "/" before its name.
    flow.single.filePath = "/";
    flow.single.fileName = "x.bin";
    // SingleSourcePath joins folder and name with one separator, so a root folder gives "/x.bin"
    // and not "//x.bin".
    EXPECT_EQ(flow.SingleSourcePath(), "/x.bin");
}

// Both buttons resolve their folders through XDG_CONFIG_HOME and HOME. The config folder here is
// an empty temporary folder.
TEST_F(SplitWizardFlowTest, DesktopAndDocumentsMoveTheListsOnlyToAFolderThatExists) {
    // No user-dirs file, as on many small desktops.
    testing::TempFolder config;
    testing::TempFolder home;
    testing::ScopedEnv xdg("XDG_CONFIG_HOME", config.Path());
    {
        // Not even a home folder: the lists stay.
        testing::ScopedEnv gone("HOME", home.File("gone"));
        flow.single.folder = "/";
        flow.dest.Open("/");
        flow.cmdSingleSplitDesktop_Click();
        flow.cmdFragDestMyDocs_Click();
        EXPECT_EQ(flow.single.folder, "/");
        EXPECT_EQ(flow.dest.folder, "/");
    }
    // A home folder without Desktop or Documents subfolders makes both buttons fall back to the
    // home folder itself.
    testing::ScopedEnv env("HOME", home.Path());
    flow.cmdSingleSplitDesktop_Click();
    flow.cmdFragDestMyDocs_Click();
    EXPECT_EQ(flow.single.folder, home.Path());
    EXPECT_EQ(flow.dest.folder, home.Path());
    // Once the subfolders exist, each button picks its own. For the source, filePath and drive
    // follow the folder.
    std::filesystem::create_directories(home.File("Desktop"));
    std::filesystem::create_directories(home.File("Documents"));
    flow.cmdSingleSplitMyDocs_Click();
    flow.cmdFragDestDesktop_Click();
    EXPECT_EQ(flow.single.folder, home.File("Documents"));
    EXPECT_EQ(flow.single.filePath, home.File("Documents"));
    EXPECT_EQ(flow.single.drive, VolumeOf(home.Path()));
    EXPECT_EQ(flow.dest.folder, home.File("Desktop"));

    testing::TempFolder desktop;
    // A user-dirs.dirs entry for XDG_DESKTOP_DIR wins over the home folder's Desktop, for both the
    // source and the destination.
    config.Write("user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + desktop.Path() + "\"\n");
    flow.cmdSingleSplitDesktop_Click();
    flow.cmdFragDestDesktop_Click();
    EXPECT_EQ(flow.single.folder, desktop.Path());
    EXPECT_EQ(flow.dest.folder, desktop.Path());
}

// FakeDisks starts as a fixed disk here. 20,480 / 1024 gives 20 kb, and 1,457,664 / 1024 is
// 1423.5, shown as 1423. A fixed disk turns the to-disks choice off, disables its options and
// keeps the folder. A removable disk turns it on.
TEST_F(SplitWizardFlowTest, TheDriveDecidesBetweenFolderAndDisks) {
    disks.freeBytes = 20480;
    disks.totalBytes = 1457664;
    flow.dest.drive = VolumeOf(files.Path());
    flow.dest.Open(files.Path());
    flow.drvFragDest_Change();
    EXPECT_FALSE(flow.dest.toDisks);
    EXPECT_FALSE(flow.dest.toDisksEnabled);
    EXPECT_FALSE(flow.dest.useFreespaceEnabled);
    EXPECT_EQ(flow.dest.folder, files.Path());
    EXPECT_EQ(flow.dest.driveInfo, "Fixed disk\r\r20 kb free space\rof 1423 kb total capacity.");
    disks.kind = platform::DriveKind::Removable;
    flow.drvFragDest_Change();
    EXPECT_TRUE(flow.dest.toDisks);
    EXPECT_TRUE(flow.dest.useFreespaceEnabled);
    EXPECT_TRUE(flow.dest.driveInfo.starts_with("Removable disk\r\r"));
    EXPECT_TRUE(flow.nav.nextEnabled);
}

TEST_F(SplitWizardFlowTest, AnUnreadableDriveAsksUntilCancelGoesBack) {
    flow.dest.Open(files.Path());
    flow.dest.drive = files.File("no-such-volume");
    // Four answers are queued for the four boxes. The question comes back after Yes and after No,
    // and Cancel ends the loop.
    prompter.Answer(Answer::Yes).Answer(Answer::OK).Answer(Answer::No).Answer(Answer::Cancel);
    flow.drvFragDest_Change();
    ASSERT_EQ(prompter.boxes.size(), 4u);
    EXPECT_EQ(prompter.boxes[0].title, "Disk unavailable");
    EXPECT_EQ(prompter.boxes[0].style, mb::YesNoCancel | mb::Exclamation);
    EXPECT_EQ(prompter.boxes[1].text,
              "Error: Drive is not formattable. You will probably need to format your disks in a "
              "separate program.");
    EXPECT_EQ(prompter.boxes[3].title, "Disk unavailable");
    // Cancel puts the drive back to the volume of the folder that is open.
    EXPECT_EQ(flow.dest.drive, VolumeOf(files.Path()));
    EXPECT_EQ(flow.dest.folder, files.Path());
}

// The name is asked for with "New Folder" as the default. The folder is made inside the open
// folder and becomes the chosen one, while the open folder stays as it was. The same name a second
// time fails with a box.
TEST_F(SplitWizardFlowTest, NewFolderIsMadeOnceInTheOpenFolderAndChosenThere) {
    flow.dest.Open(files.Path());
    prompter.Type("Pieces");
    flow.cmdFragDestMkdir_Click();
    EXPECT_TRUE(std::filesystem::is_directory(files.File("Pieces")));
    ASSERT_EQ(prompter.inputs.size(), 1u);
    EXPECT_EQ(prompter.inputs[0].title, "New Folder");
    EXPECT_EQ(prompter.inputs[0].defaultText, "New Folder");
    EXPECT_EQ(flow.dest.folder, files.Path());
    EXPECT_EQ(flow.dest.chosen, files.File("Pieces"));
    prompter.Type("Pieces").Answer(Answer::OK);
    flow.cmdFragDestMkdir_Click();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "An error occurred while creating the folder");
    EXPECT_EQ(prompter.boxes[0].title, "New Folder");
    // An empty name does nothing: no folder is made and no new box is shown, so the count stays at
    // one.
    prompter.Type("");
    flow.cmdFragDestMkdir_Click();
    EXPECT_EQ(prompter.boxes.size(), 1u);
}

// A name that is no single folder name would make a folder elsewhere, or none: refused.
TEST_F(SplitWizardFlowTest, NewFolderRefusesANameThatIsNoSingleFolderName) {
    // Each name is tried from the same open subfolder, so any escape would land beside it or
    // inside it, where the last two checks look.
    std::filesystem::create_directories(files.File("open"));
    for (const std::string name : {"../outside", "inner/deeper", "/abs", ".", ".."}) {
        SCOPED_TRACE(name);
        flow.dest.Open(files.File("open"));
        // The boxes are cleared on each pass so the assert counts only this name's box.
        prompter.boxes.clear();
        prompter.Type(name).Answer(Answer::OK);
        flow.cmdFragDestMkdir_Click();
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].text, "An error occurred while creating the folder");
        EXPECT_EQ(prompter.boxes[0].style, mb::OKOnly | mb::Exclamation);
        EXPECT_EQ(flow.dest.chosen, files.File("open"));
    }
    EXPECT_FALSE(std::filesystem::exists(files.File("outside")));
    EXPECT_FALSE(std::filesystem::exists(files.File("open/inner")));
}

// With use-encryption ticked but no encryptor plugin, the click warns, then unticks and disables
// the option. After that, a recorder plugin typed as an encryptor is added to the host list,
// ticked in its last field. Its name column fills the list, index 0 is selected, encryption and
// password are enabled, and the name is remembered.
TEST_F(SplitWizardFlowTest, TheEncryptorListComesFromTickedEncryptorPlugins) {
    flow.cmpEnc.useEnc = true;
    prompter.Answer(Answer::OK);
    flow.chkUseEnc_Click();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].title, "No encryptors available");
    EXPECT_EQ(prompter.boxes[0].Icon(), mb::Exclamation);
    EXPECT_FALSE(flow.cmpEnc.useEnc);
    EXPECT_FALSE(flow.cmpEnc.encryptionEnabled);

    const std::string rec = LoadEnabledRecorder("recorder.so");
    Record(rec)->pluginType = PLUGIN_TYPE_ENCRYPTOR;
    host.PluginList.Add(1, PluginRow{"Recorder", "Padlock", rec, "Encryptor", "Excellent",
                                     "CompatExcellent", 0, true});
    flow.cmpEnc.useEnc = true;
    flow.chkUseEnc_Click();
    EXPECT_EQ(flow.cmpEnc.encryptionTypes, std::vector<std::string>{"Recorder"});
    EXPECT_EQ(flow.cmpEnc.encryptionIndex, 0);
    EXPECT_TRUE(flow.cmpEnc.encryptionEnabled);
    EXPECT_TRUE(flow.cmpEnc.passwordEnabled);
    EXPECT_EQ(flow.LastEncryptionType, "Recorder");
    // Bare pieces cannot carry an encryptor's mark.
    flow.optFileFormatting_Click(1);
    EXPECT_FALSE(flow.cmpEnc.useEnc);
    EXPECT_FALSE(flow.cmpEnc.useEncEnabled);
    EXPECT_TRUE(flow.cmpEnc.encryptionTypes.empty());
}

}  // namespace
}  // namespace kb
