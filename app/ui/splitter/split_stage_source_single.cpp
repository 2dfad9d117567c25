/*
 * Builds the single-file source stage of the splitter wizard and moves its choices to and from a
 * SplitSourceSingleSettings. The constructor lays out the drive, folder and file lists, the three
 * place buttons and a selectable info box. The wizard calls Store before a flow handler runs and
 * Load after it, so between handlers the state lives in the settings object rather than in the
 * widgets. The info text travels one way only: Load shows it and Store never reads it back.
 */
#include "app/ui/splitter/split_stage_source_single.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/common/drive_list.h"
#include "app/ui/common/file_list_box.h"
#include "app/ui/common/folder_list.h"
#include "app/ui/common/place_icons.h"
#include "app/ui/common/ui_text.h"
#include "app/ui/common/widgets.h"
#include "app/ui/splitter/picture_button.h"

namespace kb {

SplitStageSourceSingle::SplitStageSourceSingle(QWidget* parent) : QFrame(parent) {
    setObjectName("fSplitStageSelectSourceSingle");
    setFrameShape(QFrame::NoFrame);
    auto* prompt = Heading(this, "lblSingleSplitPrompt",
                           "Please select the file that you would like to split...", 1.1);
    // The lists and buttons are kept in public members so the wizard can connect their signals to
    // the flow. Each list gets an accessible name of its own, separate from the caption label
    // added below.
    SingleSplitDrive_ = Named<DriveList>(this, "SingleSplitDrive");
    SingleSplitDrive_->setAccessibleName("Source drive");
    SingleSplitFolder_ = Named<FolderList>(this, "SingleSplitFolder");
    SingleSplitFolder_->setAccessibleName("Source folder");
    SingleSplitFile_ = Named<FileListBox>(this, "SingleSplitFile");
    SingleSplitFile_->setAccessibleName("File to split");
    cmdSingleSplitComDlg_ =
        PictureButton(this, "cmdSingleSplitComDlg", icons::Place::Find, "Find using common dialog");
    cmdSingleSplitMyDocs_ =
        PictureButton(this, "cmdSingleSplitMyDocs", icons::Place::Documents, "My Documents");
    cmdSingleSplitDesktop_ =
        PictureButton(this, "cmdSingleSplitDesktop", icons::Place::Desktop, "Desktop");

    auto* info =
        Named<QGroupBox>(this, "fSingleSplitSelectedFileInfo", "Selected File Information");
    lblSingleSplitSelectedFileInfo_ =
        Named<QLabel>(info, "lblSingleSplitSelectedFileInfo", "Nothing selected.");
    lblSingleSplitSelectedFileInfo_->setWordWrap(true);
    lblSingleSplitSelectedFileInfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the path, an empty line and the size.
    lblSingleSplitSelectedFileInfo_->setMinimumHeight(
        lblSingleSplitSelectedFileInfo_->fontMetrics().lineSpacing() * 3);
    (new QVBoxLayout(info))->addWidget(lblSingleSplitSelectedFileInfo_);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdSingleSplitComDlg_);
    buttons->addWidget(cmdSingleSplitMyDocs_);
    buttons->addWidget(cmdSingleSplitDesktop_);
    buttons->addStretch(1);

    auto* drive = new QHBoxLayout;
    drive->addWidget(Caption(this, "lblSingleSplitDrive", "&Drive:", SingleSplitDrive_));
    drive->addWidget(SingleSplitDrive_, 1);
    // Row 0 holds the drive row over the folder column, row 1 the two captions and row 2 the
    // folder and file lists. Column 2 holds the place buttons across all three rows. Only columns
    // 0 and 1 and row 2 stretch, so extra room goes to the two lists.
    auto* lists = new QGridLayout;
    lists->addLayout(drive, 0, 0);
    lists->addWidget(Caption(this, "lblSingleSplitFolder", "F&older:", SingleSplitFolder_), 1, 0);
    lists->addWidget(SingleSplitFolder_, 2, 0);
    lists->addWidget(Caption(this, "lblSingleSplitFile", "&File:", SingleSplitFile_), 1, 1);
    lists->addWidget(SingleSplitFile_, 2, 1);
    lists->addLayout(buttons, 0, 2, 3, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    lists->setRowStretch(2, 1);

    auto* all = new QVBoxLayout(this);
    // The left margin is twice the top and right ones, and there is no bottom margin.
    all->setContentsMargins(Twips(120), Twips(60), Twips(60), 0);
    all->addWidget(prompt);
    all->addLayout(lists, 1);
    all->addWidget(info);
}

void SplitStageSourceSingle::Load(const SplitSourceSingleSettings& s) {
    SingleSplitDrive_->SetDrive(s.drive);
    // A load that leaves the folder as it was does not set it again. Any PathChanged a set emits
    // is connected in ConnectSources to the flow's folder handler.
    if (SingleSplitFolder_->Path() != s.folder) SingleSplitFolder_->SetPath(s.folder);
    SingleSplitFile_->SetPath(s.filePath);
    SingleSplitFile_->SetFileName(s.fileName);
    lblSingleSplitSelectedFileInfo_->setText(DisplayText(s.info));
}

void SplitStageSourceSingle::Store(SplitSourceSingleSettings& s) const {
    // This mirrors Load for the four list values only. It is const and leaves the settings' info
    // text untouched.
    s.drive = SingleSplitDrive_->Drive();
    s.folder = SingleSplitFolder_->Path();
    s.filePath = SingleSplitFile_->Path();
    s.fileName = SingleSplitFile_->FileName();
}

}  // namespace kb
