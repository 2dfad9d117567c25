// The command line handed to the window at the end of start-up, in the forms a shell or the
// context-menu extension gives it.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

#include "app/core/active_splitter.h"
#include "app/core/kb_error.h"
#include "app/ui/shell/command_line.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/shell/startup.h"
#include "app/ui/splitter/split_stage_cmp_enc.h"
#include "app/ui/splitter/split_stage_intro.h"
#include "app/ui/splitter/split_stage_source_multi.h"
#include "app/ui/splitter/split_stage_source_single.h"
#include "app/ui/splitter/split_wizard.h"
#include "app/ui/tests/assembler_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::RandomBytes;
using testing::ScriptedPrompter;

class HandleArgumentsTest : public testing::AssemblerTest {
protected:
    void TearDown() override {
        window.reset();
        ProgramArguments.clear();
        AssemblerTest::TearDown();
    }
    void Run(const std::vector<std::string>& arguments) {
        window = std::make_unique<frmMain>(&host);
        ProgramArguments = arguments;
        window->HandleArguments();
    }
    SplitWizard& Wizard() { return window->SplitterWizard(); }
    // Runs the line and expects, without a box, the Assembler tab with the set of three pieces
    // whose first piece the line names.
    void ExpectSetLoaded(const std::vector<std::string>& arguments) {
        ScriptedPrompter p;
        Run(arguments);
        EXPECT_TRUE(p.boxes.empty());
        EXPECT_EQ(window->SelectedTabKey(), "Assembler");
        EXPECT_NE(window->fAssPanel()->CurrentSetInfo().find("First of 3 total pieces"),
                  std::string::npos)
            << window->fAssPanel()->CurrentSetInfo();
        EXPECT_TRUE(window->fAssPanel()->cmdNext()->isEnabled());
    }

    std::unique_ptr<frmMain> window;
};

TEST_F(HandleArgumentsTest, OneFileOpensTheSingleFileStageWithItSelected) {
    // A name holding blanks is one argument like any other.
    for (const char* name : {"Report.DOC", "my report.doc"}) {
        SCOPED_TRACE(name);
        const std::string path = work.Write(name, RandomBytes(5000));
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{path}, std::vector<std::string>{path, "-split"}}) {
            ScriptedPrompter p;
            Run(args);
            EXPECT_EQ(window->SelectedTabKey(), "Splitter");
            EXPECT_FALSE(Wizard().fSplitStageSelectSourceSingle_->isHidden());
            EXPECT_EQ(Wizard().Flow().SingleSourcePath(), path);
            EXPECT_TRUE(Wizard().cmdSplitWizNext_->isEnabled());
            EXPECT_EQ(Wizard().Flow().single.info.substr(0, path.size()), path);
        }
    }
}

TEST_F(HandleArgumentsTest, FoldersAndSeveralFilesGoToTheMultiFileList) {
    const std::string folder = work.Path() + "/Photos";
    fs::create_directories(folder);
    work.Write("Photos/a.jpg", "jpeg");
    const std::string file = work.Write("notes.txt", "notes");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{folder, "-split"}, {folder}},
        {{folder + "/", folder, "-split"}, {folder}},
        {{file, folder, "-split"}, {"notes.txt", folder}},
        {{folder, file}, {}},  // two items without a switch: the Assembler tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        ScriptedPrompter p;
        Run(c.args);
        if (c.rows.empty()) {
            EXPECT_EQ(window->SelectedTabKey(), "Assembler");
            continue;
        }
        EXPECT_EQ(window->SelectedTabKey(), "Splitter");
        SplitStageSourceMulti& multi = *Wizard().fSplitStageSelectSourceMulti_;
        EXPECT_FALSE(multi.isHidden());
        std::vector<std::string> rows;
        for (int i = 0; i < multi.SplitList_->topLevelItemCount(); ++i)
            rows.push_back(multi.SplitList_->topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(Wizard().cmdSplitWizNext_->isEnabled());
    }
}

// Each argument is one item, as a shell or a file manager hands it over: double quotes,
// blanks and accents are part of the name, and after "--" a name may begin with "-", even
// one spelled like a switch. Relative names are taken in the current folder.
TEST_F(HandleArgumentsTest, EachArgumentIsOneItemWhateverItHolds) {
    const std::string quoted = work.Write("say \"hi\" now.txt", "hi");
    const std::string accents = work.Write("Fête « été » ñ.txt", "x");
    const std::string dashed = work.Write("-notes.txt", "n");
    const std::string named = work.Write("-split", "s");
    const std::string folder = work.File("\"Fotos\" 2026");
    fs::create_directories(folder);
    work.Write("\"Fotos\" 2026/a.jpg", "jpeg");
    const fs::path before = fs::current_path();
    fs::current_path(work.Path());
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;  // the multi-file list; one row: the single-file stage
    };
    const Case cases[] = {
        {{quoted, accents, folder, "-split"}, {"say \"hi\" now.txt", "Fête « été » ñ.txt", folder}},
        {{"--", "-notes.txt", "say \"hi\" now.txt", "\"Fotos\" 2026"},
         {"-notes.txt", "say \"hi\" now.txt", folder}},
        {{"-debuglog", "--", "-notes.txt", "-split", folder}, {"-notes.txt", "-split", folder}},
        {{quoted}, {quoted}},
        {{"--", "-split"}, {named}},
        {{"--", "-notes.txt"}, {dashed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandLineOf(c.args));
        ScriptedPrompter p;
        Run(c.args);
        EXPECT_TRUE(p.boxes.empty());
        EXPECT_EQ(window->SelectedTabKey(), "Splitter");
        if (c.rows.size() == 1) {
            EXPECT_FALSE(Wizard().fSplitStageSelectSourceSingle_->isHidden());
            EXPECT_EQ(Wizard().Flow().SingleSourcePath(), c.rows[0]);
            continue;
        }
        SplitStageSourceMulti& multi = *Wizard().fSplitStageSelectSourceMulti_;
        EXPECT_FALSE(multi.isHidden());
        std::vector<std::string> rows;
        for (int i = 0; i < multi.SplitList_->topLevelItemCount(); ++i)
            rows.push_back(multi.SplitList_->topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(rows, c.rows);
    }
    fs::current_path(before);
}

// As the "Split" entry or a file manager starts the program: the window is up before the
// items arrive, and Return right away goes on with them, from the single-file stage, from the
// list, or from the assembler's first page with the set of a piece loaded.
TEST_F(HandleArgumentsTest, ReturnRightAfterTheStartGoesOnWithTheGivenItems) {
    const std::string file = work.Write("report.doc", RandomBytes(5000));
    const std::string other = work.Write("notes.txt", "notes");
    const std::string piece =
        SplitInto(work.Write("movie.bin", RandomBytes(50000, 3)), "movie.bin", "set");
    const std::vector<std::string> cases[] = {{file, "-split"}, {file, other, "-split"}, {piece}};
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.size());
        ScriptedPrompter p;
        window = std::make_unique<frmMain>(&host);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ProgramArguments = args;
        window->HandleArguments();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Return);
        const bool wentOn = args.size() == 1 ? window->fAssPanel()->CurrentPage() == 2
                                             : Wizard().fSplitStageCmpEnc_->isVisible();
        EXPECT_TRUE(wentOn) << "focus on " << focus->objectName().toStdString();
        EXPECT_TRUE(p.boxes.empty());
        window.reset();
    }
}

TEST_F(HandleArgumentsTest, APieceOpensTheAssemblerWithItsSetLoaded) {
    const std::string first =
        SplitInto(work.Write("movie.bin", RandomBytes(50000, 3)), "movie.bin", "set");
    ASSERT_TRUE(first.ends_with(".001")) << first;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{first}, std::vector<std::string>{first, "-assemble"}})
        ExpectSetLoaded(args);
}

TEST_F(HandleArgumentsTest, AQuotedFirstPieceOpensTheAssembler) {
    // As a launcher passes a piece whose folder and name hold blanks: one argument, in either
    // naming of the pieces.
    const std::string source = work.Write("big", RandomBytes(50000, 4));
    for (const char* naming : {"%f - %n.frg", "%f.%N"}) {
        SCOPED_TRACE(naming);
        const std::string folder = work.File("t1 pieces");
        fs::remove_all(folder);
        fs::create_directories(folder);
        ActiveSplitter s;
        s.SetBigFile(source);
        s.FilenameToStore = "big";
        s.FragNamingTemplate = naming;
        s.SetDestinationFolder(folder);
        s.SetFragmentSize(int64_t{20000});
        s.SegmentSize = 4096;
        ASSERT_EQ(s.Split(), 1);
        const std::string first = folder + (naming[2] == ' ' ? "/big - 1.frg" : "/big.001");
        ASSERT_TRUE(fs::exists(first));
        ExpectSetLoaded({first});
    }
}

// coreutils' split numbers a bare set from 0 unless told otherwise: its first piece ends in
// ".000", here in a path that holds blanks.
TEST_F(HandleArgumentsTest, APieceNumberedFromZeroOpensTheAssembler) {
    const std::string folder = work.File("my pieces");
    fs::create_directories(folder);
    work.Write("my pieces/my big.bin", RandomBytes(50000, 5));
    ASSERT_EQ(
        std::system(("cd '" + folder +
                     "' && split -b 20000 -d -a 3 'my big.bin' 'my big.bin.' && rm 'my big.bin'")
                        .c_str()),
        0);
    const std::string first = folder + "/my big.bin.000";
    ASSERT_TRUE(fs::exists(first));
    ExpectSetLoaded({first});
}

TEST_F(HandleArgumentsTest, TwoItemsWithoutASwitchOnlySelectTheAssemblerTab) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"a.txt", "b.txt"},
                                                 std::vector<std::string>{"-assemble", "x.frg"}}) {
        ScriptedPrompter p;
        Run(args);
        EXPECT_EQ(window->SelectedTabKey(), "Assembler");
        EXPECT_EQ(window->fAssPanel()->CurrentSetInfo(), "Nothing selected.");
        EXPECT_FALSE(window->fAssPanel()->cmdNext()->isEnabled());
    }
}

TEST_F(HandleArgumentsTest, RefusedLinesShowTheirBoxAndChangeNothing) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-split"}, std::vector<std::string>{"-Split", "a", "b", "c"},
          std::vector<std::string>{"-x y", "a", "b"}}) {
        SCOPED_TRACE(CommandLineOf(args));
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        Run(args);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Invalid command line arguments");
        EXPECT_EQ(p.boxes[0].text, CommandLineUsageText(CommandLineOf(args)));
        EXPECT_EQ(p.boxes[0].style, mb::OKOnly | mb::Critical);
        EXPECT_EQ(window->SelectedTabKey(), "Frontpage");
    }
    // No arguments, empty ones, only "--" or only the debug-log switch: nothing at all.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"", ""},
          std::vector<std::string>{"--"}, std::vector<std::string>{"-DebugLog"}}) {
        ScriptedPrompter p;
        Run(args);
        EXPECT_EQ(window->SelectedTabKey(), "Frontpage");
    }
}

// A box that cannot be shown fails with an error of its own.
class FailingBoxPrompter : public ScriptedPrompter {
public:
    explicit FailingBoxPrompter(std::string title) : failing_(std::move(title)) {}
    kb::Answer MsgBox(const std::string& text, int style, const std::string& title) override {
        if (title == failing_) throw KbError(err::OutOfMemory, "MsgBox");
        return ScriptedPrompter::MsgBox(text, style, title);
    }

private:
    std::string failing_;
};

TEST_F(HandleArgumentsTest, AnErrorInsideTheHandOverEndsItWithTheUnexpectedErrorBox) {
    static std::string path;
    path = work.Write("report.doc", RandomBytes(5000));
    // The file goes while the wizard turns to its source stage, and the box that says so fails.
    RecorderState* rec = Record(LoadEnabledRecorder("rec.so"));
    rec->hook = [](int32_t cmd, void*) {
        if (cmd == PLUGIN_EVT_WIZARD_PAGE) fs::remove(path);
    };
    FailingBoxPrompter p("Problem accessing file");
    p.Answer(Answer::OK);
    Run({path});
    rec->hook = nullptr;
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unexpected error");
    EXPECT_EQ(p.boxes[0].text,
              "An error occurred processing the command line arguments. The error was: Out of "
              "memory\rThe arguments will not be processed.");
    EXPECT_EQ(p.boxes[0].style, mb::OKOnly | mb::Critical);
    // What was handed over before the error stays, and the stages show the wizard's state.
    EXPECT_EQ(window->SelectedTabKey(), "Splitter");
    EXPECT_FALSE(Wizard().fSplitStageSelectSourceSingle_->isHidden());
    EXPECT_TRUE(Wizard().fSplitStageIntro_->isHidden());
}

}  // namespace
}  // namespace kb
