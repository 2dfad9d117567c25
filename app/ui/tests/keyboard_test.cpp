// The wizards and the options page from the keyboard alone and through a screen reader:
// Return presses a stage's default button unless the control holding the focus uses it, each
// visible stage offers one access key per option and wizard button, no two alike, and every
// list and drop-down list is named by a label.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ui/assembler/uc_assembler.h"
#include "app/ui/common/folder_list.h"
#include "app/ui/options/options_page.h"
#include "app/ui/tests/assembler_fixture.h"
#include "app/ui/tests/splitter_window_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::RandomBytes;
using testing::ReadAll;

// The letter of a caption's access key ("" for none); "&&" is a plain "&".
QString AccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return caption.mid(i + 1, 1).toUpper();
        ++i;
    }
    return {};
}

// The access keys of what a user sees in the window, and of the controls the page shown there
// shows in some other state (hidden on their own in a visible frame), each with the controls
// that carry it, and the faults found on the way: an option or button without a key, or a
// label whose key leads nowhere.
struct Keys {
    std::map<QString, std::vector<std::string>> owners;
    std::vector<std::string> faults;
};

Keys VisibleKeys(QWidget& window) {
    Keys keys;
    auto add = [&](const QString& caption, QObject* owner, bool needed) {
        const QString key = AccessKey(caption);
        const std::string name =
            owner->objectName().toStdString() + " \"" + caption.toStdString() + "\"";
        if (!key.isEmpty()) keys.owners[key].push_back(name);
        else if (needed) keys.faults.push_back("no access key: " + name);
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool shown = w->isVisible() || (w->isHidden() && w->parentWidget()->isVisible() &&
                                              qobject_cast<QAbstractButton*>(w) != nullptr);
        if (!shown || w->window() != &window) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty()) add(b->text(), b, true);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (AccessKey(l->text()).isEmpty()) continue;
            if (l->buddy() == nullptr)
                keys.faults.push_back("label with a key and no buddy: " +
                                      l->objectName().toStdString());
            add(l->text(), l, false);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            add(g->title(), g, false);
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i), t, false);
        }
    }
    return keys;
}

class KeyboardTest : public testing::SplitterWindowTest {
protected:
    // The one stage frame shown.
    std::string Shown() {
        for (const char* name :
             {"fSplitStageIntro", "fSplitStageSelectSourceSingle", "fSplitStageSelectSourceMulti",
              "fSplitStageCmpEnc", "fSplitStageSelDest", "fSplitStageFragSize",
              "fSplitStageFragRange"})
            if (Child(name)->isVisible()) return name;
        return "";
    }
    // Return on a control, pressed as a user presses it.
    void ReturnOn(const char* name) {
        QWidget* w = Child(name);
        ASSERT_TRUE(w->isVisible()) << name;
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w) << name;
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Alt and a letter; a button presses itself a moment after its key, as it is drawn down.
    void Alt(char letter) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_A + (letter - 'a')),
                        Qt::AltModifier);
        QTest::qWait(250);
    }
    // Every visible access key is unique and every option and button has one.
    void ExpectUniqueKeys(const std::string& where) {
        SCOPED_TRACE(where);
        const Keys keys = VisibleKeys(*window);
        for (const std::string& fault : keys.faults) ADD_FAILURE() << fault;
        for (const auto& [key, owners] : keys.owners) {
            if (owners.size() < 2) continue;
            std::string all;
            for (const std::string& o : owners) all += " " + o;
            ADD_FAILURE() << "Alt+" << key.toStdString() << " on" << all;
        }
    }

    // Shows each stage of the splitter wizard, the assembler's first two pages and both
    // pages of the options, and checks each.
    void WalkEveryStage(const std::function<void(const std::string&)>& check) {
        source.Write("report.doc", std::string(5000, 'r'));
        Open();
        check("intro");
        Click("optSplitMultiFile");
        Click("cmdSplitWizNext");
        check("several files");
        Click("cmdSplitWizBack");
        Click("optSplitSingleFile");
        Click("cmdSplitWizNext");
        check("one file");
        auto* files = Child<QListWidget>("SingleSplitFile");
        const auto report = files->findItems("report.doc", Qt::MatchExactly);
        ASSERT_EQ(report.size(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(report[0]).center());
        for (const char* stage : {"options", "destination", "sizes", "range"}) {
            Click("cmdSplitWizNext");
            check(stage);
        }
        window->SelectTab("Assembler");
        ucAssembler* assembler = window->fAssPanel();
        check("assembler: the set");
        assembler->cmdNext()->setEnabled(true);
        assembler->cmdNext()->click();
        ASSERT_EQ(assembler->CurrentPage(), 2);
        check("assembler: the destination");
        window->SelectTab("Options");
        check("options: general");
        window->Options().OptTabs_->setCurrentIndex(1);
        check("options: plug-ins");
    }
};

TEST_F(KeyboardTest, ReturnPressesNextExceptInAControlThatUsesItAndAFocusedButtonPressesItself) {
    source.Write("sub/report.doc", std::string(5000, 'r'));
    Open();
    ASSERT_EQ(Shown(), "fSplitStageIntro");
    ReturnOn("optSplitSingleFile");
    ASSERT_EQ(Shown(), "fSplitStageSelectSourceSingle");

    // The folder list opens the highlighted folder on Return, and the stage stays.
    auto* folders = Child<FolderList>("SingleSplitFolder");
    folders->setFocus();
    const auto sub = folders->findItems("sub", Qt::MatchEndsWith);
    ASSERT_EQ(sub.size(), 1);
    folders->setCurrentItem(sub[0]);
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(folders->Path(), source.File("sub"));
    EXPECT_EQ(Shown(), "fSplitStageSelectSourceSingle");

    // The file chosen with the space bar; Return in the file list goes on.
    auto* files = Child<QListWidget>("SingleSplitFile");
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Home);
    QTest::keyClick(files, Qt::Key_Space);
    ASSERT_EQ(files->selectedItems().size(), 1);
    ReturnOn("SingleSplitFile");
    ASSERT_EQ(Shown(), "fSplitStageCmpEnc");

    // A check box and a closed drop-down list pass Return on.
    ReturnOn("chkUseCompression");
    ASSERT_EQ(Shown(), "fSplitStageSelDest");
    ReturnOn("drvFragDest");
    ASSERT_EQ(Shown(), "fSplitStageFragSize");

    // A text box keeps Return, with which its typed value is taken; a focused button presses
    // itself.
    Click("optCustomSize");
    ReturnOn("txtCustomSize");
    EXPECT_EQ(Shown(), "fSplitStageFragSize");
    ReturnOn("cmdSplitWizBack");
    EXPECT_EQ(Shown(), "fSplitStageSelDest");
    EXPECT_TRUE(prompter.boxes.empty());
}

// Return after Return, wherever the wizard leaves the focus: each stage goes on to the next
// (never to the help), and the last one splits. The stage's own control that had the focus is
// gone with its stage, and Next may be switched off for a moment while a stage is prepared.
TEST_F(KeyboardTest, ReturnAfterReturnWalksEveryStageAndSplitsWithoutOpeningTheHelp) {
    source.Write("report.doc", std::string(5000, 'r'));
    Open();
    ReturnOn("optSplitSingleFile");
    ASSERT_EQ(Shown(), "fSplitStageSelectSourceSingle");
    auto* files = Child<QListWidget>("SingleSplitFile");
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Home);
    QTest::keyClick(files, Qt::Key_Space);
    ASSERT_EQ(files->selectedItems().size(), 1);
    for (const char* next : {"fSplitStageCmpEnc", "fSplitStageSelDest", "fSplitStageFragSize",
                             "fSplitStageFragRange", ""}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_NE(focus->objectName().toStdString(), "cmdSplitWizHelp") << "towards " << next;
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_EQ(Shown(), next);
    }
    EXPECT_TRUE(fs::is_regular_file(dest.File("report - 1.frg")));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != window.get()) << w->objectName().toStdString();
}

TEST_F(KeyboardTest, AltAndALetterChoosesAnOptionAndPressesAWizardButton) {
    Open();
    Child("cmdSplitWizNext")->setFocus();
    Alt('m');
    EXPECT_TRUE(Child<QRadioButton>("optSplitMultiFile")->isChecked());
    Alt('n');
    ASSERT_EQ(Shown(), "fSplitStageSelectSourceMulti");
    Alt('e');
    EXPECT_EQ(QApplication::focusWidget(), Child("txtSeriesName"));
    Alt('p');
    ASSERT_EQ(Shown(), "fSplitStageIntro");
    Alt('s');
    EXPECT_TRUE(Child<QRadioButton>("optSplitSingleFile")->isChecked());
    Alt('n');
    ASSERT_EQ(Shown(), "fSplitStageSelectSourceSingle");
    Alt('d');
    EXPECT_EQ(QApplication::focusWidget(), Child("SingleSplitDrive"));
}

TEST_F(KeyboardTest, EveryVisibleStageHasOneAccessKeyPerOptionAndButtonNoTwoAlike) {
    WalkEveryStage([this](const std::string& stage) { ExpectUniqueKeys(stage); });
}

// On Linux a drop-down list is spoken by its current text, and what it is for comes from what
// labels it: a label tied to it or the titled frame it stands in. A list names itself by its
// accessible name; a label tied to it shows the name and leads the focus there.
TEST_F(KeyboardTest, EveryVisibleListAndDropDownListIsNamedByALabel) {
    WalkEveryStage([this](const std::string& stage) {
        SCOPED_TRACE(stage);
        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool list = qobject_cast<QAbstractItemView*>(w) != nullptr &&
                              qobject_cast<QHeaderView*>(w) == nullptr;
            if (!w->isVisible() || w->window() != window.get() ||
                (!list && qobject_cast<QComboBox*>(w) == nullptr))
                continue;
            const std::string name = w->objectName().toStdString();
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(iface, nullptr);
            if (list) {
                EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << name;
                EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                        [w](QLabel* l) {
                                            return l->buddy() == w && l->isVisible() &&
                                                   !l->text().isEmpty();
                                        }))
                    << name << " has no label";
                continue;
            }
            QString spoken;
            for (const auto& [label, relation] : iface->relations(QAccessible::Label))
                spoken += label->text(QAccessible::Name);
            EXPECT_FALSE(spoken.trimmed().isEmpty()) << name << " has no label";
        }
    });
}

class AssemblerKeyboardTest : public testing::AssemblerTest {};

TEST_F(AssemblerKeyboardTest, ReturnGoesOnAndJoinsWhereTheFocusDoesNotUseIt) {
    testing::ScriptedPrompter p;
    const std::string source = work.Write("report.doc", RandomBytes(50000, 3));
    const std::string first = SplitInto(source, "report.doc", "pieces");
    fs::create_directories(work.File("out/inner"));
    ucAssembler w(nullptr, &windows, host);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.SetSrcToAssemble(first);
    auto* info = w.findChild<QPlainTextEdit*>("txtCurrentSetInfo");
    info->setFocus();
    QTest::keyClick(info, Qt::Key_Return);
    ASSERT_EQ(w.CurrentPage(), 2);

    auto* folders = w.findChild<FolderList*>("dirAssDest");
    w.SetDestPath(work.File("out"));
    folders->setFocus();
    const auto inner = folders->findItems("inner", Qt::MatchEndsWith);
    ASSERT_EQ(inner.size(), 1);
    folders->setCurrentItem(inner[0]);
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(w.CurrentPage(), 2);
    EXPECT_EQ(folders->Path(), work.File("out/inner"));

    auto* drive = w.findChild<QComboBox*>("drvAssDest");
    drive->setFocus();
    QTest::keyClick(drive, Qt::Key_Return);
    EXPECT_EQ(w.CurrentPage(), 3);
    EXPECT_EQ(ReadAll(work.File("out/inner/report.doc")), ReadAll(source));
    EXPECT_TRUE(p.boxes.empty());
}

// The text box that had the focus is gone with the first page: Return again joins, where the
// focus was left, rather than opening the help.
TEST_F(AssemblerKeyboardTest, ReturnAfterReturnJoinsWithoutOpeningTheHelp) {
    testing::ScriptedPrompter p;
    const std::string source = work.Write("report.doc", RandomBytes(50000, 4));
    const std::string first = SplitInto(source, "report.doc", "pieces");
    fs::create_directories(work.File("out"));
    ucAssembler w(nullptr, &windows, host);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.SetSrcToAssemble(first);
    w.SetDestPath(work.File("out"));
    auto* info = w.findChild<QPlainTextEdit*>("txtCurrentSetInfo");
    info->setFocus();
    QTest::keyClick(info, Qt::Key_Return);
    ASSERT_EQ(w.CurrentPage(), 2);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus->objectName().toStdString(), "cmdHelp");
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(w.CurrentPage(), 3);
    EXPECT_TRUE(ReadAll(work.File("out/report.doc")) == ReadAll(source));
    EXPECT_TRUE(p.boxes.empty());
}

}  // namespace
}  // namespace kb
