/*
 * Builds the destination stage. It offers a choice between saving pieces in one folder or across
 * several disks, a drive list and a folder list with three shortcut buttons, a checkbox about
 * using the first disk's free space, and a group box with drive information. Load copies a
 * SplitSelDestSettings into the widgets, including which options are enabled and the drive text.
 * Store reads back the drive, the folder, the chosen entry, the disk option and the checkbox. The
 * enabled flags and the drive text only flow into the widgets and are never stored.
 */
#include "app/ui/splitter/split_stage_sel_dest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/common/drive_list.h"
#include "app/ui/common/folder_list.h"
#include "app/ui/common/ui_text.h"
#include "app/ui/common/widgets.h"
#include "app/ui/splitter/picture_button.h"

namespace kb {

SplitStageSelDest::SplitStageSelDest(QWidget* parent) : QFrame(parent) {
    setObjectName("fSplitStageSelDest");
    setFrameShape(QFrame::NoFrame);
    auto* heading = Heading(this, "lblSplitDestTitle",
                            "Where would you like to save the pieces of the original file?", 1.1);
    optSplitToFolder_ =
        Named<QRadioButton>(this, "optSplitToFolder", "Save all fragments in the &selected folder");
    optSplitToDisks_ =
        Named<QRadioButton>(this, "optSplitToDisks",
                            "Save fragments across several different dis&ks in the selected drive");
    // Folder mode is the default until Load sets the saved choice.
    optSplitToFolder_->setChecked(true);
    drvFragDest_ = Named<DriveList>(this, "drvFragDest");
    drvFragDest_->setAccessibleName("Destination drive");
    dirFragDest_ = Named<FolderList>(this, "dirFragDest");
    dirFragDest_->setAccessibleName("Destination folder");
    cmdFragDestMkdir_ =
        PictureButton(this, "cmdFragDestMkdir", icons::Place::NewFolder, "New Folder");
    cmdFragDestMyDocs_ =
        PictureButton(this, "cmdFragDestMyDocs", icons::Place::Documents, "My Documents");
    cmdFragDestDesktop_ =
        PictureButton(this, "cmdFragDestDesktop", icons::Place::Desktop, "Desktop");
    chkUseFreespaceInstead_ =
        Named<QCheckBox>(this, "chkUseFreespaceInstead",
                         "&Use 1st disk's freespace instead of totalspace for fragsize");
    auto* info = Named<QGroupBox>(this, "fSplitDestDriveInfo", "Drive");
    lblSplitDestDriveInfo_ =
        Named<QLabel>(info, "lblSplitDestDriveInfo", "Unable to display drive information");
    lblSplitDestDriveInfo_->setWordWrap(true);
    (new QVBoxLayout(info))->addWidget(lblSplitDestDriveInfo_, 0, Qt::AlignTop);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdFragDestMkdir_);
    buttons->addWidget(cmdFragDestMyDocs_);
    buttons->addWidget(cmdFragDestDesktop_);
    buttons->addStretch(1);
    auto* drive = new QHBoxLayout;
    drive->addWidget(Caption(this, "lblFragDestDrive", "&Drive:", drvFragDest_));
    drive->addWidget(drvFragDest_, 1);
    auto* places = new QGridLayout;
    places->addLayout(drive, 0, 0);
    places->addWidget(Caption(this, "lblFragDestFolder", "F&older:", dirFragDest_), 1, 0);
    places->addWidget(dirFragDest_, 2, 0);
    // The shortcut buttons span all three rows of column 1 and the info box all three rows of
    // column 2, so both sit beside the whole drive, caption and folder stack.
    places->addLayout(buttons, 0, 1, 3, 1);
    places->addWidget(info, 0, 2, 3, 1);
    // Spare width is shared 3 to 2 between the folder stack and the info box, and only row 2, the
    // folder list, takes spare height.
    places->setColumnStretch(0, 3);
    places->setColumnStretch(2, 2);
    places->setRowStretch(2, 1);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(Twips(120), Twips(60), Twips(60), 0);
    all->addWidget(heading);
    all->addWidget(optSplitToFolder_);
    all->addWidget(optSplitToDisks_);
    all->addLayout(places, 1);
    all->addWidget(chkUseFreespaceInstead_);
}

void SplitStageSelDest::Load(const SplitSelDestSettings& s) {
    drvFragDest_->SetDrive(s.drive);
    // The path is reset only when it differs or the list is empty. A repeated Load with the same
    // folder leaves the list as it is, while an empty list is refilled even when Path already
    // matches.
    if (dirFragDest_->Path() != s.folder || dirFragDest_->count() == 0)
        dirFragDest_->SetPath(s.folder);
    // Select runs only when the chosen entry differs from the one already chosen.
    if (dirFragDest_->Chosen() != s.chosen) dirFragDest_->Select(s.chosen);
    (s.toDisks ? optSplitToDisks_ : optSplitToFolder_)->setChecked(true);
    // Enabling comes only from the settings, and the line above may still check the disk option
    // while it is disabled.
    optSplitToDisks_->setEnabled(s.toDisksEnabled);
    chkUseFreespaceInstead_->setChecked(s.useFreespace);
    chkUseFreespaceInstead_->setEnabled(s.useFreespaceEnabled);
    // The drive text is passed through DisplayText before it is shown, and Store never reads it
    // back.
    lblSplitDestDriveInfo_->setText(DisplayText(s.driveInfo));
}

void SplitStageSelDest::Store(SplitSelDestSettings& s) const {
    s.drive = drvFragDest_->Drive();
    s.folder = dirFragDest_->Path();
    s.chosen = dirFragDest_->Chosen();
    s.toDisks = optSplitToDisks_->isChecked();
    s.useFreespace = chkUseFreespaceInstead_->isChecked();
}

}  // namespace kb
