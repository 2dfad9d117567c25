/*
 * Builds the assembler wizard panel: a heading and art beside a frame whose three pages share one
 * grid cell, so the page the user sees depends only on which frames are shown, plus a row of Help,
 * Reset, Previous and Next buttons. The constructor builds the pages in a fixed order. It then
 * wires an AssemblerFlow to the progress panel of the last page, to the dialog windows (its own
 * when none are given) and to a CAB unpacker run through RunBlockingCall. The destination page
 * keeps its drive list on the file system of the chosen folder, and that chosen folder is what a
 * run joins into. The segment size is held by the flow and only passed through here.
 */
#include "app/ui/assembler/uc_assembler.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

#include "app/core/progress_view.h"
#include "app/ui/assembler/assembler_flow.h"
#include "app/ui/common/blocking_call.h"
#include "app/ui/common/drive_list.h"
#include "app/ui/common/folder_list.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/panel_view.h"
#include "app/ui/common/uc_progress_panel.h"
#include "app/ui/common/widgets.h"
#include "app/ui/dialogs/qt_wizard_windows.h"
#include "platform/cab_archive.h"

namespace kb {
namespace {

// GCab blocks for the whole archive: it runs on a worker while the window keeps going.
void UnpackOnWorker(const std::string& archive, const std::string& dest,
                    const std::function<void(const std::string&, int)>& progress) {
    // The extraction itself is the blocking part; ExtractCab's reports reach `progress` through
    // RunBlockingCall.
    RunBlockingCall(
        [&](const BlockingCallProgress& report) { platform::ExtractCab(archive, dest, report); },
        progress);
}

}  // namespace

ucAssembler::ucAssembler(QWidget* parent, WizardWindows* windows, PluginHost& plugins)
    : QFrame(parent), plugins_(plugins) {
    setObjectName("fAssPanel");
    auto* art = new WizardArt(this, "imgAssWiz", icons::Kind::Assemble, "AssemblerWizard");
    auto* title = Heading(this, "lblWizTitle", "AssemblerWizard", 1.3);

    // The welcome page must be built first: it gives stages_ the grid layout that the other two
    // pages fetch back with a static_cast.
    stages_ = new QFrame(this);
    stages_->setObjectName("fAssPages");
    BuildWelcomePage();
    BuildDestPage();
    BuildRunPage();

    cmdHelp_ = Named<QPushButton>(this, "cmdHelp", "&Help");
    cmdReset_ = Named<QPushButton>(this, "cmdReset", "&Reset");
    cmdBack_ = Named<QPushButton>(this, "cmdBack", "<< &Previous");
    cmdNext_ = Named<QPushButton>(this, "cmdNext", "&Next >>");
    cmdBack_->setEnabled(false);
    cmdNext_->setEnabled(false);
    cmdNext_->setDefault(true);
    ReturnPresses(this, cmdNext_);
    connect(cmdHelp_, &QPushButton::clicked, this, &ucAssembler::cmdHelp_Click);
    connect(cmdReset_, &QPushButton::clicked, this, &ucAssembler::cmdReset_Click);
    // Previous and Next share one handler. The focused widget is noted before the click hides the
    // old page, and QPointer turns it null if that widget is deleted meanwhile, so
    // FocusAfterPageChange gets either a live widget or null.
    for (QPushButton* b : {cmdBack_, cmdNext_}) {
        connect(b, &QPushButton::clicked, this, [this, b] {
            const QPointer<QWidget> had = QApplication::focusWidget();
            b == cmdNext_ ? cmdNext_Click() : cmdBack_Click();
            FocusAfterPageChange(had, stages_);
        });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp_);
    buttons->addWidget(cmdReset_);
    buttons->addStretch(1);
    buttons->addWidget(cmdBack_);
    buttons->addWidget(cmdNext_);

    auto* right = new QVBoxLayout;
    right->addWidget(title);
    right->addWidget(stages_, 1);
    right->addLayout(buttons);
    WizardPage(this, art, right);

    // With no windows given, the panel makes its own and keeps them in ownWindows_ so they live as
    // long as the panel; windows is pointed at them because the flow below takes a reference.
    if (windows == nullptr) {
        ownWindows_ = std::make_unique<QtWizardWindows>(this, &plugins_);
        windows = ownWindows_.get();
    }
    // PanelView wraps the progress panel of page 3, so it can only be made after BuildRunPage; the
    // flow reports through it and gets UnpackOnWorker as its unpacking step.
    panelView_ = std::make_unique<PanelView>(*fProgpan_);
    flow_ = std::make_unique<AssemblerFlow>(*panelView_, *windows, plugins_, UnpackOnWorker);
    // This needs the folder list from BuildDestPage; the home folder is the destination until the
    // user picks another. cmdReset_Click then hides every page and shows the welcome page.
    SetDestPath(QDir::homePath().toStdString());
    cmdReset_Click();
}

// Defaulted here, where PanelView, AssemblerFlow and QtWizardWindows are complete types, as the
// unique_ptr members holding them need complete types where they are destroyed.
ucAssembler::~ucAssembler() = default;

void ucAssembler::BuildWelcomePage() {
    // Stack makes the grid that all three pages share; every page goes in cell 0,0.
    QGridLayout* grid = Stack(stages_);
    fWelcome_ = Frame(stages_, "fWelcome");
    lblWelcome_ = Named<QLabel>(fWelcome_, "lblWelcome");
    lblWelcome_->setWordWrap(true);
    txtCurrentSetInfo_ = Named<QPlainTextEdit>(fWelcome_, "txtCurrentSetInfo");
    txtCurrentSetInfo_->setReadOnly(true);
    txtCurrentSetInfo_->setAccessibleName("Chosen set");
    cmdSelectSrcToAssemble_ =
        Named<QPushButton>(fWelcome_, "cmdSelectSrcToAssemble", "&Select set to assemble");
    connect(cmdSelectSrcToAssemble_, &QPushButton::clicked, this,
            &ucAssembler::cmdSelectSrcToAssemble_Click);
    auto* wand = Named<QLabel>(fWelcome_, "imgAssWizWand");
    wand->setPixmap(icons::Pixmap(icons::Kind::AssembleDoc, 48));
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(wand);
    chooser->addWidget(cmdSelectSrcToAssemble_);
    chooser->addStretch(1);
    auto* box = new QVBoxLayout(fWelcome_);
    box->setContentsMargins(Twips(120), Twips(120), Twips(120), 0);
    box->addWidget(lblWelcome_);
    box->addSpacing(Twips(180));
    box->addLayout(chooser);
    box->addWidget(txtCurrentSetInfo_, 1);
    grid->addWidget(fWelcome_, 0, 0);
}

void ucAssembler::BuildDestPage() {
    fSelectDest_ = Frame(stages_, "fSelectDest");
    auto* prompt =
        Named<QLabel>(fSelectDest_, "lblSelectDest",
                      "Please select a destination folder for the assembled file(s)....");
    prompt->setWordWrap(true);
    drvAssDest_ = new DriveList(fSelectDest_);
    drvAssDest_->setObjectName("drvAssDest");
    drvAssDest_->setAccessibleName("Destination drive");
    dirAssDest_ = new FolderList(fSelectDest_);
    dirAssDest_->setObjectName("dirAssDest");
    dirAssDest_->setAccessibleName("Destination folder");
    cmdAssDestMkdir_ = Named<QPushButton>(fSelectDest_, "cmdAssDestMkdir", "Ne&w Folder");
    cmdAssDestDesktop_ = Named<QPushButton>(fSelectDest_, "cmdAssDestDesktop", "Desk&top");
    cmdAssDestMyDocs_ = Named<QPushButton>(fSelectDest_, "cmdAssDestMyDocs", "&My Documents");
    // A new drive moves the folder list to it, and a new chosen folder moves the drive list to its
    // file system, so the two lists stay in step.
    connect(drvAssDest_, &DriveList::DriveChanged, this, &ucAssembler::drvAssDest_Change);
    connect(dirAssDest_, &FolderList::ChosenChanged, this, &ucAssembler::dirAssDest_Change);
    connect(cmdAssDestMkdir_, &QPushButton::clicked, this, &ucAssembler::cmdAssDestMkdir_Click);
    connect(cmdAssDestDesktop_, &QPushButton::clicked, this, &ucAssembler::cmdAssDestDesktop_Click);
    connect(cmdAssDestMyDocs_, &QPushButton::clicked, this, &ucAssembler::cmdAssDestMyDocs_Click);

    auto* side = new QVBoxLayout;
    side->addWidget(cmdAssDestMkdir_);
    side->addWidget(cmdAssDestDesktop_);
    side->addWidget(cmdAssDestMyDocs_);
    side->addStretch(1);
    auto* drive = new QHBoxLayout;
    drive->addWidget(Caption(fSelectDest_, "lblAssDestDrive", "&Drive:", drvAssDest_));
    drive->addWidget(drvAssDest_, 1);
    auto* lists = new QVBoxLayout;
    lists->addLayout(drive);
    lists->addWidget(Caption(fSelectDest_, "lblAssDestFolder", "F&older:", dirAssDest_));
    lists->addWidget(dirAssDest_, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(lists, 1);
    middle->addLayout(side);
    auto* box = new QVBoxLayout(fSelectDest_);
    box->setContentsMargins(Twips(120), Twips(120), Twips(120), 0);
    box->addWidget(prompt);
    box->addLayout(middle, 1);
    // Same cell as the welcome page; only one of them is shown at a time.
    static_cast<QGridLayout*>(stages_->layout())->addWidget(fSelectDest_, 0, 0);
}

void ucAssembler::BuildRunPage() {
    auto* grid = static_cast<QGridLayout*>(stages_->layout());
    // The progress panel and the finish frame both belong to page 3: the run reports through the
    // progress panel, and Finished then swaps in the finish frame.
    fProgpan_ = new ucProgressPanel(stages_);
    fProgpan_->setObjectName("fProgpan");
    grid->addWidget(fProgpan_, 0, 0);
    fFinished_ = Frame(stages_, "fFinished");
    lblFinished_ = Heading(fFinished_, "lblFinished", "Finished!", 1.6);
    lblFinished_->setAlignment(Qt::AlignCenter);
    // What happened, when the result is not whole; selectable, as it names files.
    lblOutcome_ = Named<QLabel>(fFinished_, "lblOutcome");
    lblOutcome_->setWordWrap(true);
    lblOutcome_->setAlignment(Qt::AlignCenter);
    // Plain text, so a file name holding "<" or "&" is shown as it is and not read as markup.
    lblOutcome_->setTextFormat(Qt::PlainText);
    lblOutcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long file name wraps at its "/"; a name too long for a line never widens the window.
    lblOutcome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* box = new QVBoxLayout(fFinished_);
    box->setContentsMargins(Twips(120), Twips(120), Twips(120), 0);
    box->addStretch(1);
    box->addWidget(lblFinished_);
    box->addSpacing(Twips(120));
    box->addWidget(lblOutcome_);
    box->addStretch(1);
    grid->addWidget(fFinished_, 0, 0);
}

void ucAssembler::SetDestPath(const std::string& path) {
    // A join into "" would write into the root folder.
    if (path.empty()) return;
    // The folder list is set first, because dirAssDest_Change reads the chosen folder back from it
    // to move the drive list.
    dirAssDest_->SetPath(path);
    dirAssDest_Change();
}

std::string ucAssembler::DestPath() const { return dirAssDest_->Chosen(); }

// The drive list shows the file system that holds the chosen folder.
void ucAssembler::dirAssDest_Change() {
    // QStorageInfo gives the root of the mounted volume that holds the folder, for example "/" for
    // a folder on the root volume, and the drive list shows that root.
    drvAssDest_->SetDrive(
        QStorageInfo(QString::fromStdString(DestPath())).rootPath().toStdString());
}

// Both pass straight through to the flow, which holds the value.
int32_t ucAssembler::SegmentSize() const { return flow_->SegmentSize(); }
void ucAssembler::SetSegmentSize(int32_t bytes) { flow_->SetSegmentSize(bytes); }

}  // namespace kb
