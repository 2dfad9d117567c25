// The assembler wizard joining real series from its pages, as a user clicks through it.
#include <QLabel>
#include <QPlainTextEdit>

#include <sys/stat.h>

#include <algorithm>

#include "app/ui/common/folder_list.h"
#include "app/ui/common/uc_progress_panel.h"
#include "app/core/testing/flush_log.h"
#include "app/ui/tests/assembler_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::AssemblerWizardTest;
using testing::RandomBytes;
using testing::ReadAll;
using testing::ScriptedDialogs;
using testing::ScriptedPrompter;

TEST_F(AssemblerWizardTest, JoinsAnOwnFormatSetChosenThroughThePieceDialog) {
    ScriptedPrompter p;
    ScriptedDialogs dialogs;
    const std::string source = work.Write("report.doc", RandomBytes(70000, 1));
    const std::string first = SplitInto(source, "report.doc", "pieces");
    const std::string plugin = LoadEnabledRecorder("rec.so");
    ucAssembler w(nullptr, &windows, host);
    // Next stays disabled until a set is chosen.
    EXPECT_FALSE(w.cmdNext()->isEnabled());
    EXPECT_EQ(w.CurrentSetInfo(), "Nothing selected.");

    // The scripted dialog returns piece 1 when the button opens it.
    dialogs.ChooseFile(first);
    w.cmdSelectSrcToAssemble()->click();
    EXPECT_TRUE(w.WizardUsed());
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    // The open dialog is shown with filter index 2.
    EXPECT_EQ(dialogs.openRequests[0].filterIndex, 2);
    EXPECT_EQ(dialogs.openRequests[0].title,
              "Please select the first piece of the set you wish to assemble");
    // The set's info is the file name, the format and the piece count, with a "\r\n" after each
    // line; this 70000-byte set has 4 pieces.
    EXPECT_EQ(w.CurrentSetInfo(), fs::path(first).filename().string() +
                                      "\r\nKestrelbinder format\r\nFirst of 4 total pieces\r\n");
    ASSERT_TRUE(w.cmdNext()->isEnabled());

    // Next and Back move between pages 1 and 2, and coming back leaves Next enabled.
    w.cmdNext()->click();
    EXPECT_TRUE(w.cmdBack()->isEnabled());
    w.cmdBack()->click();
    EXPECT_EQ(w.CurrentPage(), 1);
    EXPECT_TRUE(w.cmdNext()->isEnabled());
    w.cmdNext()->click();
    // The destination is set and made on page 2; the next click of Next starts the join.
    w.SetDestPath(work.File("out"));
    fs::create_directories(work.File("out"));
    w.cmdNext()->click();
    EXPECT_EQ(ReadAll(work.File("out/report.doc")), ReadAll(source));
    // After the join, the progress panel is hidden and the last page is shown, with only Reset
    // enabled.
    EXPECT_FALSE(w.fProgpan()->isVisibleTo(&w));
    EXPECT_TRUE(w.fFinished()->isVisibleTo(&w));
    EXPECT_FALSE(w.cmdNext()->isEnabled());
    EXPECT_FALSE(w.cmdBack()->isEnabled());
    EXPECT_TRUE(w.cmdReset()->isEnabled());
    EXPECT_TRUE(p.boxes.empty());
    // Every page change is told to the plug-ins, and every chunk; a fresh join has no start or
    // end notice.
    const auto* rec = Record(plugin);
    EXPECT_EQ(Count(rec, PLUGIN_EVT_WIZARD_PAGE), 4);
    EXPECT_EQ(Count(rec, PLUGIN_EVT_ASSEMBLE_PROGRESS), 4);
    EXPECT_EQ(Count(rec, PLUGIN_EVT_ASSEMBLE_START) + Count(rec, PLUGIN_EVT_ASSEMBLE_END), 0);
}

// Bare series: cut by coreutils split, or named " - n.frg"; chosen by piece 1 or a later one.
TEST_F(AssemblerWizardTest, JoinsBareSeriesAndRestartsOnTheFirstPiece) {
    // split with -b 20000 cuts the 50000 bytes into backup.tar.001 and .002 of 20000 bytes and
    // .003 of 10000; -d, -a 3 and --numeric-suffixes=1 give three-digit numbers from 001.
    const std::string data = work.Write("src/backup.tar", RandomBytes(50000, 2));
    fs::create_directories(work.File("split"));
    ASSERT_EQ(
        std::system(("cd '" + work.File("split") +
                     "' && split -b 20000 -d -a 3 --numeric-suffixes=1 '" + data + "' backup.tar.")
                        .c_str()),
        0);
    // The same 50000 bytes are written as three " - n.frg" pieces, the last of them 10000 bytes.
    const std::string frgData = ReadAll(data);
    for (int i = 1; i <= 3; ++i)
        work.Write("frg/Movie - " + std::to_string(i) + ".frg",
                   frgData.substr(static_cast<size_t>(i - 1) * 20000, 20000));
    struct Case {
        const char* what;
        // `chosen` is the piece handed to the wizard, `first` is the name its info must name as
        // piece 1, `expectedOut` is the joined file, and `tmpl` is the naming convention the info
        // must show.
        std::string chosen, first, expectedOut, tmpl;
    } cases[] = {
        {"split .001", work.File("split/backup.tar.001"), "backup.tar.001", "backup.tar", "%f.%N"},
        {"chosen by piece 2", work.File("split/backup.tar.002"), "backup.tar.001", "backup.tar",
         "%f.%N"},
        {"frg", work.File("frg/Movie - 1.frg"), "Movie - 1.frg", "Movie", "%f - %n.frg"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        ucAssembler w(nullptr, &windows, host);
        const std::string dest = work.File("out" + std::to_string(n++));
        // Choosing piece 2 still reports backup.tar.001 as the first of 3.
        w.SetSrcToAssemble(c.chosen);
        EXPECT_EQ(w.CurrentSetInfo(), c.first + "\r\nUnrecognized format or raw data\r\n" +
                                          "Detected naming convention: " + c.tmpl +
                                          "\r\nFirst of 3 total pieces\r\n");
        Join(w, c.chosen, dest);
        EXPECT_EQ(ReadAll(dest + "/" + c.expectedOut), frgData);
        // The destination holds the joined file and nothing else.
        EXPECT_EQ(Listing(dest), std::vector<std::string>{c.expectedOut});
    }
}

TEST_F(AssemblerWizardTest, BareSetsThatCannotBeJoinedDisableNext) {
    ScriptedPrompter p;
    // OK answers the box about a piece count that cannot be made.
    p.Answer(Answer::OK);
    ucAssembler w(nullptr, &windows, host);
    // A lone .001 has a naming convention but no second piece, so the info ends with the fragments
    // message and Next stays disabled.
    w.SetSrcToAssemble(work.Write("lonely.001", "only one"));
    EXPECT_EQ(w.CurrentSetInfo(),
              "lonely.001\r\nUnrecognized format or raw data\r\nDetected naming convention: "
              "%f.%N\r\nFirst of 1 total pieces\r\nUnable to find all fragments. Please copy to "
              "same folder first.\r\n");
    EXPECT_FALSE(w.cmdNext()->isEnabled());
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to count pieces: only first piece can be found");

    // A name with no naming convention cannot be joined at all.
    w.SetSrcToAssemble(work.Write("notes.abc", "x"));
    EXPECT_EQ(w.CurrentSetInfo(),
              "notes.abc\r\nUnrecognized format or raw data\r\nUnable to "
              "determine naming convention - cannot assemble");
    EXPECT_FALSE(w.cmdNext()->isEnabled());

    // A missing source changes nothing; Reset leaves Next as it was.
    w.SetSrcToAssemble(work.File("missing.001"));
    // The missing path leaves the info of the previous choice in place.
    EXPECT_NE(w.CurrentSetInfo(), "Nothing selected.");
    w.cmdReset()->click();
    EXPECT_EQ(w.CurrentSetInfo(), "Nothing selected.");
    EXPECT_FALSE(w.WizardUsed());
}

// What reads as bare data is checked before the join: a first piece whose header was lost is
// refused, and a missing piece with later ones beside it is told of; Cancel joins nothing.
TEST_F(AssemblerWizardTest, ALostHeaderOrAMissingPieceStopsTheJoin) {
    const std::string source = work.Write("report.doc", RandomBytes(70000, 3));
    const std::string first = SplitInto(source, "report.doc", "lost");
    // replace(0, 512, 512, '\0') turns the first 512 bytes into zeros and keeps the size, so the
    // piece reads as bare data with its header lost.
    std::string head = ReadAll(first);
    work.Write("lost/" + fs::path(first).filename().string(), head.replace(0, 512, 512, '\0'));
    {
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        ucAssembler w(nullptr, &windows, host);
        Join(w, first, work.File("lost_out"));
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Unable to assemble - damaged header");
        // The refused join writes nothing into its destination.
        EXPECT_TRUE(fs::is_empty(work.File("lost_out")));
    }

    // 80000 bytes as four pieces of 20000, with piece 3 skipped.
    const std::vector<uint8_t> data = RandomBytes(80000, 4);
    for (int i = 1; i <= 4; ++i) {
        if (i == 3) continue;
        work.Write("gap/movie.avi.00" + std::to_string(i),
                   std::vector<uint8_t>(data.begin() + (i - 1) * 20000, data.begin() + i * 20000));
    }
    for (Answer answer : {Answer::Cancel, Answer::OK}) {
        SCOPED_TRACE(answer == Answer::OK ? "OK" : "Cancel");
        ScriptedPrompter p;
        p.Answer(answer);
        ucAssembler w(nullptr, &windows, host);
        const std::string dest = work.File(answer == Answer::OK ? "gap_ok" : "gap_cancel");
        w.SetSrcToAssemble(work.File("gap/movie.avi.001"));
        // The count stops at the gap, so only 2 pieces are reported.
        EXPECT_NE(w.CurrentSetInfo().find("First of 2 total pieces"), std::string::npos);
        Join(w, work.File("gap/movie.avi.001"), dest);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Missing piece");
        EXPECT_NE(p.boxes[0].text.find(work.File("gap/movie.avi.003") + ", is missing"),
                  std::string::npos)
            << p.boxes[0].text;
        // OK joins pieces 1 and 2, which is 40000 bytes; Cancel leaves the destination empty.
        if (answer == Answer::OK)
            EXPECT_EQ(ReadAll(dest + "/movie.avi"),
                      std::string(data.begin(), data.begin() + 40000));
        else EXPECT_TRUE(fs::is_empty(dest));
    }
}

TEST_F(AssemblerWizardTest, CompressedAndGatheredSetsUnpackIntoTheDestination) {
    // Kind 1 is a gathered set and kind 2 a compressed one; both unpack the cab into the
    // destination.
    for (int32_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        ScriptedPrompter p;
        const std::string first =
            SplitInto(MakeCab(kind), "backup.cab", "pieces" + std::to_string(kind), kind);
        ucAssembler w(nullptr, &windows, host);
        const std::string dest = work.File("out" + std::to_string(kind));
        Join(w, first, dest);
        ExpectTreeIn(dest);
        // The archive itself does not stay in the destination.
        EXPECT_FALSE(fs::exists(dest + "/backup.cab"));
        // The progress caption names the last step: "Separating:" for kind 1 and "Decompressing:"
        // for kind 2.
        EXPECT_EQ(w.fProgpan()->PB1Caption(), kind == 1 ? "Separating:" : "Decompressing:");
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
    }
}

// A single file compressed on its own, joined into a folder that holds a file of its name: the
// question a plain join asks; No keeps the unpacked file under a numbered name, never the
// archive under the file's own ending.
TEST_F(AssemblerWizardTest, ACompressedSingleFileAsksBeforeReplacingAFileOfItsName) {
    // 40000 bytes of 'r', in a name with a space, so the numbered name "Rapport annuel (2).txt"
    // comes out of it.
    const std::string report = work.Write("src/Rapport annuel.txt", std::string(40000, 'r'));
    const std::string cab = work.File("single.cab");
    platform::BuildCab(cab, platform::CollectCabEntries({report}, {}).entries,
                       platform::CabKind::MsZip);
    // The compressed set is stored under the text file's own name, not as a .cab.
    const std::string first = SplitInto(cab, "Rapport annuel.txt", "pieces", 2);
    for (Answer answer : {Answer::Yes, Answer::No}) {
        const bool yes = answer == Answer::Yes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        const std::string dest = work.File(yes ? "replaced" : "kept");
        // The user's file is placed in the destination before the join.
        const std::string mine = work.Write(
            fs::relative(dest, work.Path()).string() + "/Rapport annuel.txt", "my own report");
        ScriptedPrompter p;
        p.Answer(answer);
        // After No, a second box tells where the data was kept, and OK answers it.
        if (!yes) p.Answer(Answer::OK);
        ucAssembler w(nullptr, &windows, host);
        // The log records the renames and folder flushes the join makes.
        testing::FlushLog log;
        Join(w, first, dest);
        ASSERT_GE(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "File already exists");
        EXPECT_EQ(p.boxes[0].text, mine + " already exists. Replace it with the joined file?");
        if (yes) {
            // The file took the user's name: that name too is on the disk before "Finished!".
            const std::vector<std::string> lines = testing::FlushLog::Lines();
            // A rename into the user's file ends with a space and the file's canonical path.
            const std::string into = " " + testing::FlushLog::Canonical(mine);
            const auto renamed =
                std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.rfind("rename ", 0) == 0 && l.size() > into.size() &&
                           l.compare(l.size() - into.size(), into.size(), into) == 0;
                });
            ASSERT_NE(renamed, lines.end()) << testing::FlushLog::Text();
            // The destination folder must be flushed after that rename, so the new name is on the
            // disk.
            EXPECT_NE(
                std::find(renamed, lines.end(), "folder " + testing::FlushLog::Canonical(dest)),
                lines.end())
                << testing::FlushLog::Text();
            EXPECT_EQ(p.boxes.size(), 1u);
            EXPECT_EQ(Listing(dest), std::vector<std::string>{"Rapport annuel.txt"});
            EXPECT_EQ(ReadAll(mine), ReadAll(report));
            EXPECT_EQ(w.lblFinished()->text().toStdString(), "Finished!");
        } else {
            // With No, the user's file keeps its bytes and the unpacked data lands beside it under
            // the numbered name.
            EXPECT_EQ(Listing(dest),
                      (std::vector<std::string>{"Rapport annuel (2).txt", "Rapport annuel.txt"}));
            EXPECT_EQ(ReadAll(mine), "my own report");
            EXPECT_EQ(ReadAll(dest + "/Rapport annuel (2).txt"), ReadAll(report));
            EXPECT_EQ(w.lblOutcome()->text().toStdString(),
                      "\"" + mine + "\" was not replaced: the data is kept as \"" + dest +
                          "/Rapport annuel (2).txt\".");
        }
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
    }
}

// Data that arrives in the destination by a move replaces a file of the same name only
// after a Yes; with No the user's file stays and the data is kept beside it.
TEST_F(AssemblerWizardTest, AMovedResultReplacesAFileOfTheSameNameOnlyAfterAYes) {
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 8));
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        const std::string tag = answer == Answer::Yes ? "yes" : "no";
        // Kind 3 is an unknown compressor, so the data arrives in the destination by a move and is
        // not unpacked.
        const std::string first = SplitInto(plain, "plain.bin", "moved_" + tag, 3, 0);
        const std::string dest = work.File("moved_out_" + tag);
        fs::create_directories(dest);
        const std::string mine = work.Write("moved_out_" + tag + "/plain.bin", "mine");
        testing::ScriptedPrompter p;
        // OK answers the unknown-compressor box and `answer` the replace question; No brings a
        // third box, which OK answers.
        p.Answer(Answer::OK).Answer(answer);
        if (answer == Answer::No) p.Answer(Answer::OK);
        ucAssembler w(nullptr, &windows, host);
        Join(w, first, dest);
        ASSERT_GE(p.boxes.size(), 2u);
        EXPECT_EQ(p.boxes[1].title, "File already exists");
        EXPECT_EQ(p.boxes[1].text, mine + " already exists. Replace it with the joined file?");
        // The replace question is Yes/No, and its default is the second button.
        EXPECT_EQ(p.boxes[1].style, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
        if (answer == Answer::Yes) {
            EXPECT_EQ(p.boxes.size(), 2u);
            EXPECT_EQ(ReadAll(mine), ReadAll(plain));
        } else {
            ASSERT_EQ(p.boxes.size(), 3u);
            EXPECT_EQ(p.boxes[2].title, "Assembled data kept");
            // The box names the user's file, then, after "\r\r", the numbered name the data was
            // kept under.
            EXPECT_EQ(p.boxes[2].text,
                      "The assembled data was not moved to " + mine +
                          ", which already exists. \r\rThe data has been kept as " + dest +
                          "/plain (2).bin.");
            EXPECT_EQ(ReadAll(mine), "mine");
            EXPECT_EQ(KeptPath(p.boxes[2]), dest + "/plain (2).bin");
            EXPECT_EQ(ReadAll(KeptPath(p.boxes[2])), ReadAll(plain));
        }
    }
}

// Sets the process umask for its own lifetime and puts the earlier mask back when destroyed.
class ScopedUmask {
public:
    // umask returns the mask it replaces, which is kept for the destructor.
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

private:
    mode_t old_;
};

// Data moved in from a temporary file (made for the owner alone) lands with the mode any new
// file of the user gets, as a file joined straight into the destination does.
TEST_F(AssemblerWizardTest, DataMovedInFromATemporaryFileGetsTheUsersUsualMode) {
    // With umask 002 a new file created with mode 0666 gets 0666 & ~0002, which is 0664.
    ScopedUmask mask(002);
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 8));
    const int16_t tea = LoadTea();
    const std::string enc = TeaEncrypt(tea, plain, "secret");
    struct Case {
        const char* what;
        std::string source;
        int32_t compression, encryption;
        const char* passphrase;  // nullptr: none is asked
        std::vector<Answer> answers;
        // The name the data lands under in the destination.
        const char* lands;
    } cases[] = {
        {"decrypted", enc, 0, 2, "secret", {}, "plain.bin"},
        {"kept encrypted", enc, 0, 2, "nope", {Answer::Cancel, Answer::OK}, "plain.bin.eid2.enc"},
        {"no decryptor", plain, 0, 7, nullptr, {Answer::OK}, "plain.bin"},
        {"unknown compressor", plain, 3, 0, nullptr, {Answer::OK}, "plain.bin"},
        {"joined straight in", plain, 0, 0, nullptr, {}, "plain.bin"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        const std::string first =
            SplitInto(c.source, "plain.bin", "mode" + tag, c.compression, c.encryption);
        testing::ScriptedPrompter p;
        for (Answer a : c.answers) p.Answer(a);
        if (c.passphrase != nullptr) windows.TypePassword(c.passphrase);
        ucAssembler w(nullptr, &windows, host);
        const std::string dest = work.File("mode_out" + tag);
        Join(w, first, dest);
        struct stat st {};
        ASSERT_EQ(stat((dest + "/" + c.lands).c_str(), &st), 0);
        // Only the permission and special bits are compared, so the file's type bits do not
        // matter.
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        // Each row shows exactly as many boxes as it has answers.
        EXPECT_EQ(p.boxes.size(), c.answers.size());
    }
}

TEST_F(AssemblerWizardTest, DestinationPageMakesFoldersAndGoesToTheDesktopAndDocuments) {
    testing::ScriptedPrompter p;
    // XDG_CONFIG_HOME points at a folder whose user-dirs.dirs names "Desk" as the desktop and
    // "Docs" as the documents folder.
    testing::ScopedEnv xdg("XDG_CONFIG_HOME", work.File("config"));
    work.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + work.File("Desk") +
                                            "\"\nXDG_DOCUMENTS_DIR=\"" + work.File("Docs") +
                                            "\"\n");
    std::filesystem::create_directories(work.File("Desk"));
    std::filesystem::create_directories(work.File("Docs"));
    ucAssembler w(nullptr, &windows, host);
    w.SetDestPath(work.Path());
    // "Joined" answers the first new-folder prompt; the empty answer to the second one cancels it.
    p.Type("Joined").Type("");
    w.cmdAssDestMkdir()->click();
    EXPECT_TRUE(std::filesystem::is_directory(work.File("Joined")));
    EXPECT_EQ(w.findChild<FolderList*>("dirAssDest")->Path(), work.Path());  // listed, not entered
    EXPECT_EQ(w.DestPath(), work.File("Joined"));
    w.cmdAssDestMkdir()->click();  // cancelled: nothing
    // A name that is no single folder name would make a folder elsewhere, or none.
    const std::vector<std::string> refused{"a/b", "../outside", ".", ".."};
    for (const std::string& name : refused) {
        // Each refused name is typed, and its error box is answered by OK.
        p.Type(name).Answer(Answer::OK);
        w.cmdAssDestMkdir()->click();
    }
    ASSERT_EQ(p.boxes.size(), refused.size());
    for (const testing::RecordedBox& box : p.boxes) {
        EXPECT_EQ(box.text, "An error occurred while creating the folder");
        EXPECT_EQ(box.style, mb::OKOnly | mb::Exclamation);
    }
    EXPECT_FALSE(std::filesystem::exists(work.File("../outside")));
    EXPECT_EQ(w.DestPath(), work.File("Joined"));
    // Two inputs for "Joined" and the cancelled one, plus one for each of the four refused names.
    ASSERT_EQ(p.inputs.size(), 2 + refused.size());
    EXPECT_EQ(p.inputs[0].prompt, "Please give the name of the new folder to be created");
    EXPECT_EQ(p.inputs[0].defaultText, "New Folder");

    w.cmdAssDestDesktop()->click();
    // The desktop and documents buttons take their folders from user-dirs.dirs.
    EXPECT_EQ(w.DestPath(), work.File("Desk"));
    w.cmdAssDestMyDocs()->click();
    EXPECT_EQ(w.DestPath(), work.File("Docs"));
}

// Without a user-dirs file the home folder's usual folders serve, and a button that finds no
// folder leaves the destination where it is: a join never goes to the root folder.
TEST_F(AssemblerWizardTest, DesktopAndDocumentsWithoutAUserDirsFileNeverEmptyTheDestination) {
    ScriptedPrompter p;
    testing::ScopedEnv xdg("XDG_CONFIG_HOME", work.File("config"));
    // The config folder exists but holds no user-dirs file.
    fs::create_directories(work.File("config"));
    const std::string source = work.Write("notes.txt", RandomBytes(30000, 4));
    const std::string first = SplitInto(source, "notes.txt", "pieces");
    ucAssembler w(nullptr, &windows, host);
    w.SetSrcToAssemble(first);
    // Next moves to the destination page, where the buttons below act.
    w.cmdNext()->click();
    w.SetDestPath(work.File("pieces"));
    {
        // HOME points at a folder that does not exist, so neither button finds a folder and the
        // destination stays as it was.
        testing::ScopedEnv home("HOME", work.File("gone"));
        w.cmdAssDestDesktop()->click();
        EXPECT_EQ(w.DestPath(), work.File("pieces"));
        w.cmdAssDestMyDocs()->click();
        EXPECT_EQ(w.DestPath(), work.File("pieces"));
    }
    testing::ScopedEnv home("HOME", work.File("home"));
    fs::create_directories(work.File("home/Desktop"));
    // With only home/Desktop made, the documents button falls back to the home folder itself.
    w.cmdAssDestMyDocs()->click();
    EXPECT_EQ(w.DestPath(), work.File("home"));
    fs::create_directories(work.File("home/Documents"));
    w.cmdAssDestMyDocs()->click();
    // Once home/Documents exists, the same button goes there.
    EXPECT_EQ(w.DestPath(), work.File("home/Documents"));
    w.cmdAssDestDesktop()->click();
    EXPECT_EQ(w.DestPath(), work.File("home/Desktop"));
    // Next on the destination page starts the join into the desktop folder.
    w.cmdNext()->click();
    EXPECT_EQ(ReadAll(work.File("home/Desktop/notes.txt")), ReadAll(source));
    EXPECT_TRUE(p.boxes.empty());
}

}  // namespace
}  // namespace kb
