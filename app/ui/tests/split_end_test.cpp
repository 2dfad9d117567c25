// After a split the window returns to the front page, which says in one line how the split
// ended: its pieces and their folder, the task it was saved as, or that it stopped; for a
// split from the wizard and one resumed from the front page alike.
#include <QLabel>
#include <QListWidget>
#include <QTabBar>

#include "app/ui/common/uc_progress_panel.h"
#include "app/ui/shell/front_page.h"
#include "app/ui/tests/split_run_fixture.h"

namespace kb {
namespace {

using testing::SplitRunTest;

class SplitEndTest : public SplitRunTest {
protected:
    // Clicks the panel's Cancel the n-th time the split lets events run.
    void CancelAt(int at) {
        prompter.OnDoEvents([this, at, n = 0]() mutable {
            if (++n == at) ClickWidget(window->fSptProgPan()->findChild<QWidget*>("cmdCancel"));
        });
    }
    // The front page's line, "" while it is hidden.
    std::string Line() {
        EXPECT_EQ(window->SelectedTabKey(), "Frontpage");
        auto* line = Child<QLabel>("lblSplitEnd");
        return line->isVisibleTo(window.get()) ? line->text().toStdString() : "";
    }
    // The split of data.bin in three pieces of 100 KB, from stage 1 to its end.
    void SplitFromTheWizard() {
        window->SelectTab("Splitter");
        ToOptions("data.bin");
        ToRange(100);
        ASSERT_EQ(Splitter().FragsNeeded(), 3);
        Click("cmdSplitWizNext");
    }
    // OK on the row of that text in a list of the front page (0 new, 1 unfinished tasks).
    void ChooseAndOK(int tab, const QString& name) {
        FrontPage& page = window->Front();
        page.WelcomeTabs_->setCurrentIndex(tab);
        QListWidget* list = page.lvStartupTasks_;
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found[0]);
        ClickWidget(page.cmdWelcomeOK_);
    }
};

TEST_F(SplitEndTest, TheFrontPageSaysHowEachSplitEnded) {
    MakeFile(source.File("data.bin"), 300'000);
    const std::string done = "The split is done: 3 pieces in \"" + dest.Path() + "\".";
    Open();
    SplitFromTheWizard();
    EXPECT_EQ(Line(), done);
    std::filesystem::remove_all(dest.Path());
    std::filesystem::create_directories(dest.Path());

    CancelAt(2);
    prompter.Answer(Answer::No);
    SplitFromTheWizard();
    EXPECT_EQ(Line(), "The split was stopped without saving its progress.");

    CancelAt(2);
    prompter.Answer(Answer::Yes).Type("job");
    SplitFromTheWizard();
    EXPECT_EQ(Line(), "The split was stopped and saved as the unfinished task \"job\".");

    CancelAt(2);
    prompter.Answer(Answer::No);
    ChooseAndOK(1, "job");
    EXPECT_EQ(Line(),
              "The split was stopped: the unfinished task \"job\" is kept as it was, to be "
              "resumed later.");

    prompter.OnDoEvents({});
    ChooseAndOK(1, "job");
    EXPECT_EQ(Line(), done);
    EXPECT_EQ(Join(dest.File("data.001")), testing::ReadAll(source.File("data.bin")));

    // Another task started from the front page takes the line away.
    ChooseAndOK(0, "Configure Kestrelbinder");
    EXPECT_EQ(window->SelectedTabKey(), "Options");
    window->SelectTab("Frontpage");
    EXPECT_EQ(Line(), "");
}

}  // namespace
}  // namespace kb
