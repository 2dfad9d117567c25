/*
 * Builds the main window's front page: a heading, a line on how the last split ended, a tip box
 * beside a tabbed list of tasks, and a footer with labels and the About, Help and OK buttons. The
 * tab bar chooses between the two row sets FrontPageFlow supplies. WelcomeTabs_Click rebuilds the
 * list and rows_ together, so a list row's index is also its index in rows_. OK copies the
 * selected row, hands it to flow_, and refills the list when the flow returns true. The split-end
 * line is cleared at each OK and set again through ShowSplitEnd.
 */
#include "app/ui/shell/front_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/ui/common/help.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/widgets.h"

namespace kb {

namespace {

// Maps a row's icon key to an icon kind. Any key not matched, an empty one included, falls through
// to AssembleDoc.
icons::Kind IconOf(const std::string& key) {
    if (key == "Split") return icons::Kind::Split;
    if (key == "Assemble") return icons::Kind::Assemble;
    if (key == "Configure") return icons::Kind::Configure;
    if (key == "SplitDoc") return icons::Kind::SplitDoc;
    return icons::Kind::AssembleDoc;
}

}  // namespace

// Lays the page out from top to bottom: heading, split-end line, the tip box and task list side by
// side at a 5:6 stretch, then the footer.
FrontPage::FrontPage(QWidget* parent, ActiveSplitter& splitter, FrontPageHooks hooks)
    : QFrame(parent), flow_(std::make_unique<FrontPageFlow>(splitter, std::move(hooks))) {
    setObjectName("fWelcome");
    setFrameShape(QFrame::NoFrame);
    auto* welcome = Heading(this, "lblWelcomeMessage",
                            "Welcome to Kestrelbinder 2003! Please select the task you would like "
                            "to perform and click OK...",
                            1.1);

    WelcomeTabs_ = Named<QTabBar>(this, "WelcomeTabs");
    WelcomeTabs_->addTab("New Task");
    // WelcomeTabs_Click tests this data, not the caption. Only "New" is compared, so every other
    // tab lists unfinished tasks.
    WelcomeTabs_->setTabData(0, QString("New"));
    WelcomeTabs_->addTab("Unfinished Tasks");
    WelcomeTabs_->setTabData(1, QString("Existing"));
    WelcomeTabs_->setDrawBase(false);
    // The index is ignored because WelcomeTabs_Click reads the current index itself.
    connect(WelcomeTabs_, &QTabBar::currentChanged, this, [this](int) { WelcomeTabs_Click(); });
    lvStartupTasks_ = Named<QListWidget>(this, "lvStartupTasks");
    lvStartupTasks_->setAccessibleName("Tasks");
    lvStartupTasks_->setViewMode(QListView::IconMode);
    lvStartupTasks_->setIconSize(QSize(48, 48));
    lvStartupTasks_->setGridSize(QSize(Twips(1500), Twips(1250)));
    lvStartupTasks_->setMovement(QListView::Static);
    // The task rows carry nothing out to other programs.
    lvStartupTasks_->setDragEnabled(false);
    lvStartupTasks_->setResizeMode(QListView::Adjust);
    lvStartupTasks_->setWordWrap(true);
    auto* tasks = new QVBoxLayout;
    tasks->setSpacing(0);
    tasks->addWidget(WelcomeTabs_);
    // The list gets the stretch, so it takes all the height below the tab bar.
    tasks->addWidget(lvStartupTasks_, 1);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(Twips(180));
    middle->addWidget(BuildTipBox(), 5);
    middle->addLayout(tasks, 6);

    lblSplitEnd_ = Named<QLabel>(this, "lblSplitEnd");
    lblSplitEnd_->setWordWrap(true);
    // Plain text, so a path containing < or & is shown as written rather than read as markup.
    lblSplitEnd_->setTextFormat(Qt::PlainText);
    // A long folder name wraps inside the page rather than widening the window.
    lblSplitEnd_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The line can be selected, so a folder name in it can be copied.
    lblSplitEnd_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSplitEnd_->setStyleSheet(
        "QLabel#lblSplitEnd { background: #eef5fd; border: 1px solid "
        "#b9d3f0; border-radius: 4px; padding: 4px 8px; }");
    // Stays hidden until ShowSplitEnd is given non-empty text.
    lblSplitEnd_->hide();

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(Twips(120), Twips(60), Twips(120), 0);
    all->addWidget(welcome);
    all->addSpacing(Twips(60));
    all->addWidget(lblSplitEnd_);
    // The middle row takes all spare height; the heading, split-end line and footer keep their
    // natural size.
    all->addLayout(middle, 1);
    all->addSpacing(Twips(60));
    all->addLayout(BuildFoot());
}

FrontPage::~FrontPage() = default;

// Builds the tip frame and stores its content label and both tip buttons in members. This method
// neither fills them nor connects them.
QWidget* FrontPage::BuildTipBox() {
    auto* picTip = Named<QFrame>(this, "picTip");
    picTip->setStyleSheet(
        "QFrame#picTip { background: #fffbe6; border: 1px solid #e8d9a0; "
        "border-radius: 6px; }");
    auto* imgTip = Named<QLabel>(picTip, "imgTip");
    imgTip->setPixmap(icons::Pixmap(icons::Kind::Tip, 40));
    auto* tipHeader = Heading(picTip, "lblTipHeader", "Tip of the Day!", 1.1);
    lblTipContent_ = Named<QLabel>(picTip, "lblTipContent");
    lblTipContent_->setWordWrap(true);
    lblTipContent_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    cmdTipPrevious_ = Named<QPushButton>(picTip, "cmdTipPrevious", "Previous tip");
    cmdTipNext_ = Named<QPushButton>(picTip, "cmdTipNext", "Next tip");
    auto* tipTitle = new QHBoxLayout;
    tipTitle->addWidget(imgTip);
    tipTitle->addWidget(tipHeader, 1);
    auto* tipButtons = new QHBoxLayout;
    tipButtons->addStretch(1);
    tipButtons->addWidget(cmdTipPrevious_);
    tipButtons->addWidget(cmdTipNext_);
    auto* tipBox = new QVBoxLayout(picTip);
    tipBox->setContentsMargins(12, 10, 12, 10);
    tipBox->addLayout(tipTitle);
    tipBox->addWidget(lblTipContent_, 1);
    tipBox->addLayout(tipButtons);
    return picTip;
}

// Product, maker and version, and the page's buttons.
QLayout* FrontPage::BuildFoot() {
    auto* product = Heading(this, "lblProductName", "Kestrelbinder", 1.0);
    auto* year = Named<QLabel>(this, "lblYear", "2003");
    year->setStyleSheet("color: #2f7fd8; font-weight: bold;");
    auto* maker = Named<QLabel>(this, "lblCompanyName", "Tarnwolde");
    lblVersion_ = Named<QLabel>(this, "lblVersion");
    lblVersion_->setStyleSheet("color: #5a6b7d;");
    cmdAbout_ = Named<QPushButton>(this, "cmdAbout", "About");
    cmdWelcomeHelp_ = Named<QPushButton>(this, "cmdWelcomeHelp", "Help");
    cmdWelcomeOK_ = Named<QPushButton>(this, "cmdWelcomeOK", "OK");
    // As the default button, OK is what Enter activates.
    cmdWelcomeOK_->setDefault(true);
    cmdWelcomeOK_->setMinimumWidth(Twips(1100));
    connect(cmdWelcomeHelp_, &QPushButton::clicked, this, &FrontPage::cmdWelcomeHelp_Click);
    connect(cmdWelcomeOK_, &QPushButton::clicked, this, &FrontPage::cmdWelcomeOK_Click);
    auto* foot = new QHBoxLayout;
    foot->addWidget(product);
    foot->addWidget(year);
    foot->addSpacing(8);
    foot->addWidget(maker);
    foot->addSpacing(8);
    foot->addWidget(lblVersion_);
    foot->addStretch(1);
    foot->addWidget(cmdAbout_);
    foot->addWidget(cmdWelcomeHelp_);
    foot->addWidget(cmdWelcomeOK_);
    return foot;
}

// The list is cleared and rows_ replaced in the same call, so list row n always shows rows_[n].
// For example, on the "New" tab row 1 is "Assemble files", and OK then sends rows_[1] to the flow.
void FrontPage::WelcomeTabs_Click() {
    lvStartupTasks_->clear();
    const bool fresh = WelcomeTabs_->tabData(WelcomeTabs_->currentIndex()).toString() == "New";
    rows_ = fresh ? FrontPageFlow::NewTaskRows() : FrontPageFlow::UnfinishedTaskRows();
    for (const FrontPageRow& row : rows_) {
        auto* item = new QListWidgetItem(icons::Icon(IconOf(row.icon)),
                                         QString::fromStdString(row.text), lvStartupTasks_);
        // New-task rows (tag 0) show their text. Unfinished rows show their key, which
        // UnfinishedTaskRows fills with the task file's path.
        item->setToolTip(QString::fromStdString(row.tag == 0 ? row.text : row.key));
        // The key and icon are also kept on the item, but cmdWelcomeOK_Click reads rows_, not
        // these roles.
        item->setData(Qt::UserRole, QString::fromStdString(row.key));
        item->setData(Qt::UserRole + 1, QString::fromStdString(row.icon));
    }
    // OK acts on the selected row, so there always is one while OK is enabled.
    if (!rows_.empty()) lvStartupTasks_->setCurrentRow(0);
    cmdWelcomeOK_->setEnabled(!rows_.empty());
}

void FrontPage::ShowSplitEnd(const std::string& line) {
    lblSplitEnd_->setText(QString::fromStdString(line));
    // An empty line hides the label instead of showing an empty box.
    lblSplitEnd_->setVisible(!line.empty());
}

void FrontPage::cmdWelcomeOK_Click() {
    const int row = lvStartupTasks_->currentRow();
    // currentRow is -1 when nothing is selected; that case and any stale index return without
    // acting.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // The previous split's outcome is cleared before any new task starts.
    ShowSplitEnd("");
    // The row is copied: a resume refills the list under it.
    const FrontPageRow chosen = rows_[static_cast<size_t>(row)];
    // The flow returns true only after a resume attempt, whether it worked or not. The list is
    // then reloaded, so a task file removed on the way drops out of it.
    if (flow_->cmdWelcomeOK_Click(chosen)) WelcomeTabs_Click();
}

void FrontPage::cmdWelcomeHelp_Click() { ShowHelpContents(); }

}  // namespace kb
