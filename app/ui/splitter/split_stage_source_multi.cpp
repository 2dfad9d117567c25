/*
 * Builds the multi-file source stage and keeps a SplitSelection in step with a tree list of rows.
 * A file row shows a shortened name and keeps its full path as the key in Qt::UserRole. A folder
 * row shows the path and keeps SplitSelection::FolderKey of it as the key. Each add or remove
 * handler changes both the list and selection_, updates the remove buttons, refreshes the summary
 * and the highlighted-row details, and emits SelectionChanged. The series name box carries a "Tag"
 * property: "0" lets the selection set the name, and typing makes it "1". A command-line file
 * enters through the Add File handler, marked by the kRemoteControl prefix in addFileStart_.
 */
#include "app/ui/splitter/split_stage_source_multi.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

#include "app/core/common_dialogs.h"
#include "app/core/paths.h"
#include "app/core/prompter.h"
#include "app/ui/common/place_icons.h"
#include "app/ui/common/ui_text.h"
#include "app/ui/common/widgets.h"

namespace kb {

namespace {

// Put before a path by the command line: the path is added without a dialog.
constexpr char kRemoteControl[] = "RemoteControl-";

// A label that shows a 32-pixel place pixmap inside a fixed 36x36 box.
QLabel* Picture(QWidget* parent, const char* name, icons::Place kind) {
    auto* l = Named<QLabel>(parent, name);
    l->setPixmap(icons::PlacePixmap(kind, 32));
    l->setFixedSize(36, 36);
    return l;
}

// One trailing "/" goes; the root of the file system keeps its "/".
std::string WithoutTrailingSlash(std::string path) {
    // Only one slash is removed: "/data/in/" becomes "/data/in", "a//" becomes "a/", and "/" stays
    // "/".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

SplitStageSourceMulti::SplitStageSourceMulti(QWidget* parent) : QFrame(parent) {
    setObjectName("fSplitStageSelectSourceMulti");
    setFrameShape(QFrame::NoFrame);
    auto* nameLabel = Named<QLabel>(this, "lblSeriesName", "S&eries name:");
    txtSeriesName_ = Named<QLineEdit>(this, "txtSeriesName", "SeriesName");
    txtSeriesName_->setAccessibleName("Series name");
    // Tag "0" means the name may still be replaced from the selection; see
    // SeriesNameFollowsSelection.
    txtSeriesName_->setProperty("Tag", QString("0"));
    nameLabel->setBuddy(txtSeriesName_);

    SplitList_ = Named<QTreeWidget>(this, "SplitList");
    SplitList_->setAccessibleName("Files and folders to split");
    SplitList_->setHeaderHidden(true);
    SplitList_->setRootIsDecorated(false);
    SplitList_->setIconSize(QSize(16, 16));
    // Rows carry nothing out: a drag would hand other programs paths they could move away.
    SplitList_->setDragEnabled(false);
    SplitList_->setDragDropMode(QAbstractItemView::NoDragDrop);
    cmdSplitListAddFile_ = Named<QPushButton>(this, "cmdSplitListAddFile", "Add &File");
    cmdSplitListAddFolder_ = Named<QPushButton>(this, "cmdSplitListAddFolder", "Add F&older");
    cmdSplitListRemove_ = Named<QPushButton>(this, "cmdSplitListRemove", "Re&move");
    cmdSplitListRemoveAll_ = Named<QPushButton>(this, "cmdSplitListRemoveAll", "Remove &All");
    // The list starts empty, so both remove buttons start disabled; EnableForRows keeps them in
    // step from then on.
    cmdSplitListRemove_->setEnabled(false);
    cmdSplitListRemoveAll_->setEnabled(false);
    // The order matters: BuildLayout places the frames that BuildInfoFrames creates, and the
    // connections need every widget to exist.
    BuildInfoFrames();
    BuildLayout(nameLabel);
    ConnectControls();
}

void SplitStageSourceMulti::BuildInfoFrames() {
    fSplitPanelFileListSummary_ =
        Named<QGroupBox>(this, "fSplitPanelFileListSummary", "Entire Selection Summary");
    imgSplitPanelFileListSummary_ =
        Picture(fSplitPanelFileListSummary_, "imgSplitPanelFileListSummary", icons::Place::Drive);
    lblToSplitSummary_ =
        Named<QLabel>(fSplitPanelFileListSummary_, "lblToSplitSummary", "Nothing selected.");
    lblToSplitSummary_->setWordWrap(true);
    // Long paths wrap inside the frame instead of widening it at the other frame's cost.
    lblToSplitSummary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cmdfSplitPanelFileListSummaryCalcFolderSizes_ = Named<QPushButton>(
        fSplitPanelFileListSummary_, "cmdfSplitPanelFileListSummaryCalcFolderSizes",
        "&Calculate folder sizes");
    auto* summary = new QGridLayout(fSplitPanelFileListSummary_);
    summary->addWidget(imgSplitPanelFileListSummary_, 0, 0, Qt::AlignTop);
    summary->addWidget(lblToSplitSummary_, 0, 1);
    summary->addWidget(cmdfSplitPanelFileListSummaryCalcFolderSizes_, 1, 1, Qt::AlignRight);
    summary->setColumnStretch(1, 1);

    fSplitPanelFileItemDetails_ =
        Named<QGroupBox>(this, "fSplitPanelFileItemDetails", "Highlighted Item Details");
    imgSplitPanelFileItemDetails_ =
        Picture(fSplitPanelFileItemDetails_, "imgSplitPanelFileItemDetails", icons::Place::File);
    imgSplitPanelFolderItemDetails_ = Picture(
        fSplitPanelFileItemDetails_, "imgSplitPanelFolderItemDetails", icons::Place::Folder);
    lblToSplitItemDetails_ =
        Named<QLabel>(fSplitPanelFileItemDetails_, "lblToSplitItemDetails", "Nothing selected.");
    lblToSplitItemDetails_->setWordWrap(true);
    lblToSplitItemDetails_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cmdfSplitPanelFileItemDetailsCalcFolderSize_ =
        Named<QPushButton>(fSplitPanelFileItemDetails_,
                           "cmdfSplitPanelFileItemDetailsCalcFolderSize", "Calculate si&ze");
    auto* details = new QGridLayout(fSplitPanelFileItemDetails_);
    details->addWidget(imgSplitPanelFileItemDetails_, 0, 0, Qt::AlignTop);
    // Both pictures share cell (0,0). SplitList_ItemClick shows exactly one of them for a row, and
    // both are hidden when nothing is highlighted.
    details->addWidget(imgSplitPanelFolderItemDetails_, 0, 0, Qt::AlignTop);
    details->addWidget(lblToSplitItemDetails_, 0, 1);
    details->addWidget(cmdfSplitPanelFileItemDetailsCalcFolderSize_, 1, 1, Qt::AlignRight);
    details->setColumnStretch(1, 1);
    // The pictures and size buttons start hidden. UpdateSelectionSummary and SplitList_ItemClick
    // show them once there are rows or a folder still needs measuring.
    for (QWidget* w : {static_cast<QWidget*>(imgSplitPanelFileListSummary_),
                       static_cast<QWidget*>(imgSplitPanelFileItemDetails_),
                       static_cast<QWidget*>(imgSplitPanelFolderItemDetails_),
                       static_cast<QWidget*>(cmdfSplitPanelFileListSummaryCalcFolderSizes_),
                       static_cast<QWidget*>(cmdfSplitPanelFileItemDetailsCalcFolderSize_)})
        w->hide();
}

void SplitStageSourceMulti::BuildLayout(QLabel* nameLabel) {
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(txtSeriesName_, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdSplitListAddFile_, cmdSplitListAddFolder_, cmdSplitListRemove_,
                           cmdSplitListRemoveAll_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* list = new QVBoxLayout;
    list->addWidget(Caption(this, "lblSplitList", "Files and folders to &split:", SplitList_));
    list->addWidget(SplitList_, 1);
    auto* listRow = new QHBoxLayout;
    listRow->addLayout(list, 1);
    listRow->addLayout(buttons);
    auto* infoRow = new QHBoxLayout;
    infoRow->addWidget(fSplitPanelFileListSummary_, 1);
    infoRow->addWidget(fSplitPanelFileItemDetails_, 1);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(Twips(120), Twips(60), Twips(60), 0);
    all->addLayout(nameRow);
    all->addLayout(listRow, 1);
    all->addLayout(infoRow);
}

void SplitStageSourceMulti::ConnectControls() {
    connect(cmdSplitListAddFile_, &QPushButton::clicked, this,
            [this] { cmdSplitListAddFile_Click(); });
    connect(cmdSplitListAddFolder_, &QPushButton::clicked, this,
            [this] { cmdSplitListAddFolder_Click(); });
    connect(cmdSplitListRemove_, &QPushButton::clicked, this,
            [this] { cmdSplitListRemove_Click(); });
    connect(cmdSplitListRemoveAll_, &QPushButton::clicked, this,
            [this] { cmdSplitListRemoveAll_Click(); });
    // textEdited fires only on user edits, not on setText, so names set by ApplySeriesName or
    // ShowNothingHighlighted keep the tag at "0".
    connect(txtSeriesName_, &QLineEdit::textEdited, this,
            [this] { txtSeriesName_->setProperty("Tag", QString("1")); });
    // The current item may be null, for example after the list is cleared; SplitList_ItemClick
    // returns early in that case.
    connect(SplitList_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { SplitList_ItemClick(item); });
    connect(cmdfSplitPanelFileItemDetailsCalcFolderSize_, &QPushButton::clicked, this,
            [this] { cmdfSplitPanelFileItemDetailsCalcFolderSize_Click(); });
    connect(cmdfSplitPanelFileListSummaryCalcFolderSizes_, &QPushButton::clicked, this,
            [this] { cmdfSplitPanelFileListSummaryCalcFolderSizes_Click(); });
}

int SplitStageSourceMulti::RowCount() const { return SplitList_->topLevelItemCount(); }

std::string SplitStageSourceMulti::SeriesName() const {
    return txtSeriesName_->text().toStdString();
}

void SplitStageSourceMulti::SetSeriesNameTag(const std::string& tag) {
    txtSeriesName_->setProperty("Tag", QString::fromStdString(tag));
}

// ---- Adding

void SplitStageSourceMulti::cmdSplitListAddFile_Click() {
    // addFileStart_ is both the dialog's starting name and the carrier of a command-line path.
    std::string fileName = addFileStart_;
    // The prefix is 14 characters long, so "RemoteControl-/tmp/a.bin" becomes "/tmp/a.bin" and no
    // dialog opens.
    if (fileName.size() > 13 && fileName.rfind(kRemoteControl, 0) == 0) {
        fileName = fileName.substr(14);
    } else {
        const auto chosen = Dialogs().OpenFile(
            {"Please select a file to split...", "All Files (*.*)|*.*", 1, fileName});
        if (!chosen) return;
        fileName = *chosen;
    }
    // The picked name becomes the next dialog's start even if it fails the existence check.
    // Overwriting the prefixed value means the next click opens the dialog again.
    addFileStart_ = fileName;
    if (!FileExists(fileName)) {
        MsgBox("Unable to add file, it may be in use by another process or does not exist.");
        return;
    }
    // A failure while adding is shown as a message and the stage is left as it was.
    try {
        AddFile(fileName);
    } catch (const std::exception&) {
        MsgBox("An unknown problem occurred adding the file. It may be in use by another process.");
    }
}

void SplitStageSourceMulti::AddFile(const std::string& fileName) {
    // Names that differ only in letter case are different files here.
    for (const std::string& item : selection_.SplitFiles)
        if (item == fileName) return;
    selection_.SplitFiles.Add(fileName, true);
    // The row's key is the full path, which Remove later hands to SplitFiles.Remove, and its text
    // is the shortened name.
    AddRow(fileName, selection_.SplitFiles.TruncFileName(fileName), false);
    EnableForRows();
    UpdateSelectionSummary();
    // The series name is taken from the file name without folder and extension, and only while
    // this is the single row.
    ApplySeriesName(RemoveExtension(GetFileNameFromPath(fileName)));
    emit SelectionChanged();
}

void SplitStageSourceMulti::cmdSplitListAddFolder_Click() {
    const auto chosen =
        Dialogs().BrowseForFolder("Select a folder which you would like to split...", "");
    // A cancelled dialog or an empty choice adds nothing.
    if (!chosen || chosen->empty()) return;
    AddFolder(WithoutTrailingSlash(*chosen));
}

void SplitStageSourceMulti::AddFolder(const std::string& path) {
    const std::string key = SplitSelection::FolderKey(path);
    bool listed = false;
    // CollectionHasKey reports through its out parameter whether the key is already listed.
    CollectionHasKey(selection_.SplitFolders, key, listed);
    if (!listed) {
        selection_.SplitFolders.Add(path, key);
        // The row text holds the folder path, which the size scans read back from the row.
        AddRow(key, path, true);
    }
    // A folder chosen again still refreshes everything that follows the selection.
    EnableForRows();
    // The selection's folder totals now count as outdated; only a completed whole-selection scan
    // clears this flag.
    selection_.FolderSizesStale = true;
    ApplySeriesName(RemoveExtension(GetFileNameFromPath(path)));
    UpdateSelectionSummary();
    emit SelectionChanged();
}

void SplitStageSourceMulti::AddFileFromCommandLine(const std::string& path) {
    // The prefix makes cmdSplitListAddFile_Click take the path as it is instead of opening the
    // dialog.
    addFileStart_ = kRemoteControl + path;
    cmdSplitListAddFile_Click();
}

void SplitStageSourceMulti::AddFolderFromCommandLine(const std::string& path) {
    const std::string folder = WithoutTrailingSlash(path);
    // An empty item names no folder (its key would be the root's).
    if (folder.empty() || selection_.SplitFolders.Has(SplitSelection::FolderKey(folder))) return;
    AddFolder(folder);
}

QTreeWidgetItem* SplitStageSourceMulti::AddRow(const std::string& key, const std::string& text,
                                               bool folder) {
    auto* item = new QTreeWidgetItem(SplitList_, {QString::fromStdString(text)});
    item->setIcon(0, icons::PlaceIcon(folder ? icons::Place::Folder : icons::Place::File));
    item->setData(0, Qt::UserRole, QString::fromStdString(key));
    item->setToolTip(0, QString::fromStdString(text));
    // The new row becomes current, and its details are shown at once.
    SplitList_->setCurrentItem(item);
    SplitList_ItemClick(item);
    return item;
}

std::string SplitStageSourceMulti::KeyOf(const QTreeWidgetItem* item) {
    // Returns the key stored in Qt::UserRole: a file path, or a folder key.
    return item->data(0, Qt::UserRole).toString().toStdString();
}

bool SplitStageSourceMulti::SeriesNameFollowsSelection() const {
    // The tag is read as a number: anything but a number counts as 0.
    return txtSeriesName_->property("Tag").toString().toDouble() == 0;
}

void SplitStageSourceMulti::ApplySeriesName(const std::string& name) {
    // Only acts while exactly one row exists. Adding a first file names the series after it, but a
    // second row leaves the name alone. Setting the tag back to "0" lets the selection keep
    // setting the name.
    if (RowCount() != 1 || !SeriesNameFollowsSelection()) return;
    txtSeriesName_->setText(QString::fromStdString(name));
    SetSeriesNameTag("0");
}

void SplitStageSourceMulti::EnableForRows() {
    // Both remove buttons follow the row count, so Remove All is never enabled on an empty list.
    cmdSplitListRemove_->setEnabled(RowCount() > 0);
    cmdSplitListRemoveAll_->setEnabled(RowCount() > 0);
}

// ---- Removing

void SplitStageSourceMulti::cmdSplitListRemove_Click() {
    QTreeWidgetItem* item = SplitList_->currentItem();
    // There is no current row when the list is empty.
    if (item == nullptr) return;
    // The key is read before the row is deleted. Deleting a QTreeWidgetItem also takes it out of
    // the tree.
    const std::string key = KeyOf(item);
    delete item;
    // Folder keys are removed through RemoveFolder; every other key is a file path in SplitFiles.
    if (SplitSelection::IsFolderKey(key)) selection_.RemoveFolder(key);
    else selection_.SplitFiles.Remove(key);
    EnableForRows();
    if (RowCount() > 0) {
        // After the deletion there may be no current row, so the first row is made current and its
        // details are refreshed.
        if (SplitList_->currentItem() == nullptr)
            SplitList_->setCurrentItem(SplitList_->topLevelItem(0));
        SplitList_ItemClick(SplitList_->currentItem());
    } else {
        // With no rows left, the details panel is cleared and a name that follows the selection
        // goes back to "Unnamed Series".
        ShowNothingHighlighted();
    }
    UpdateSelectionSummary();
    emit SelectionChanged();
}

void SplitStageSourceMulti::cmdSplitListRemoveAll_Click() {
    // Clearing the tree emits currentItemChanged with a null item, which SplitList_ItemClick
    // ignores; the selection is cleared right after.
    SplitList_->clear();
    selection_.Clear();
    EnableForRows();
    ShowNothingHighlighted();
    UpdateSelectionSummary();
    emit SelectionChanged();
}

void SplitStageSourceMulti::ShowNothingHighlighted() {
    imgSplitPanelFileItemDetails_->hide();
    imgSplitPanelFolderItemDetails_->hide();
    lblToSplitItemDetails_->setText("Nothing selected.");
    lblToSplitItemDetails_->setToolTip({});
    // A name the user typed stays; only a following name is reset.
    if (SeriesNameFollowsSelection()) {
        txtSeriesName_->setText("Unnamed Series");
        SetSeriesNameTag("0");
    }
}

// ---- Describing the selection

void SplitStageSourceMulti::UpdateSelectionSummary() {
    bool calcFolderSizes = false;
    // SummaryText also reports, through calcFolderSizes, whether the summary's size button should
    // be offered.
    const std::string text = selection_.SummaryText(RowCount(), calcFolderSizes);
    // With no rows, the details panel is reset as in ShowNothingHighlighted, and its size button
    // is also hidden, but the series name is left alone.
    if (RowCount() == 0) {
        cmdfSplitPanelFileItemDetailsCalcFolderSize_->hide();
        imgSplitPanelFileItemDetails_->hide();
        imgSplitPanelFolderItemDetails_->hide();
        lblToSplitItemDetails_->setText("Nothing selected.");
        lblToSplitItemDetails_->setToolTip({});
    }
    imgSplitPanelFileListSummary_->setVisible(RowCount() > 0);
    cmdfSplitPanelFileListSummaryCalcFolderSizes_->setVisible(calcFolderSizes);
    lblToSplitSummary_->setText(DisplayText(text));
}

void SplitStageSourceMulti::SplitList_ItemClick(QTreeWidgetItem* Item) {
    // A null item, as when the list is emptied, leaves the panel unchanged.
    if (Item == nullptr) return;
    const std::string key = KeyOf(Item);
    const std::string text = Item->text(0).toStdString();
    // The key alone decides between folder and file, and so which picture and which details text
    // are used.
    const bool folder = SplitSelection::IsFolderKey(key);
    imgSplitPanelFolderItemDetails_->setVisible(folder);
    imgSplitPanelFileItemDetails_->setVisible(!folder);
    bool calcSize = false;
    const std::string details =
        folder ? selection_.FolderDetails(key, text, calcSize) : selection_.FileDetails(key, text);
    cmdfSplitPanelFileItemDetailsCalcFolderSize_->setVisible(calcSize);
    lblToSplitItemDetails_->setText(DisplayText(details));
    // A name too long to wrap is cut at the frame's edge; the tip shows it whole.
    lblToSplitItemDetails_->setToolTip(DisplayText(details));
}

}  // namespace kb
