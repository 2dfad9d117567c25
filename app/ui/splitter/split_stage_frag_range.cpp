/*
 * Builds the wizard stage that chooses which pieces to make (all, a single one, or a range) and
 * which plug-in generators add extra files, and moves its state in and out. Each piece number is a
 * PieceNumberBox, a spin box whose own edit field is covered by a separate line edit. The stage
 * keeps both the spin box and that line edit for every number. Load fills the controls from
 * SplitFragRangeSettings and a caption, with the enabled states. Store reads back the choices, the
 * typed texts, the spin values and the generator ticks.
 */
#include "app/ui/splitter/split_stage_frag_range.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/common/widgets.h"

namespace kb {

namespace {

// A piece number's box and its arrows are one control: the box the number is typed into lies
// in the spin box's own edit field, so that a typed text is checked as in every other box of
// the wizard, while the arrows, the arrow keys and the wheel step the number.
class PieceNumberBox : public QSpinBox {
public:
    PieceNumberBox(QWidget* parent, const char* name, const char* box, const char* accessible)
        : QSpinBox(parent), box_(Named<QLineEdit>(this, box, "1")) {
        setObjectName(name);
        setAccessibleName(accessible);
        box_->setAccessibleName(accessible);
        // Copies the hidden edit field's frame setting, so the box looks like the spin box's own
        // field.
        box_->setFrame(lineEdit()->hasFrame());
        lineEdit()->hide();
        // Focus given to the spin box goes on to the covering box.
        setFocusProxy(box_);
        setRange(1, 1);
        setFixedWidth(Twips(1200));
    }
    QLineEdit* Box() const { return box_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QSpinBox::resizeEvent(event);
        // Keeps the box laid exactly over the hidden edit field after every resize; without this
        // it would keep its first geometry.
        box_->setGeometry(lineEdit()->geometry());
    }
    // Only the keys that step reach the spin box from the box; Enter belongs to the box's check.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: QSpinBox::keyPressEvent(event); return;
        // Ignored keys go on to the parent widget.
        default: event->ignore();
        }
    }

private:
    QLineEdit* box_;
};

void LoadSpinner(QLineEdit* text, QSpinBox* ud, const PieceSpinner& s, bool enabled) {
    if (text->text().toStdString() != s.text) text->setText(QString::fromStdString(s.text));
    // Blocking the spin box keeps the range and value changes from sending valueChanged during a
    // load.
    QSignalBlocker block(ud);
    // An upper bound below the lower one is raised to it: lower 3 and upper 1 give the range 3 to
    // 3, and Qt then holds the value inside it.
    ud->setRange(s.lower, std::max(s.lower, s.upper));
    ud->setValue(s.value);
    text->setEnabled(enabled);
    ud->setEnabled(enabled);
}

void StoreSpinner(const QLineEdit* text, const QSpinBox* ud, PieceSpinner& s) {
    // Text and value are kept separately; the range is not stored.
    s.text = text->text().toStdString();
    s.value = ud->value();
}

}  // namespace

SplitStageFragRange::SplitStageFragRange(QWidget* parent) : QFrame(parent) {
    setObjectName("fSplitStageFragRange");
    setFrameShape(QFrame::NoFrame);
    QFrame* settings = Frame(this, "fSplitStageExtraOptsFragSettings");
    lblFragRangeIntro_ = Heading(settings, "lblFragRangeIntro", "", 1.0);
    optMakeAllFrags_ = Named<QRadioButton>(settings, "optMakeAllFrags", "Generate &all fragments");
    optMakeSingleFragment_ =
        Named<QRadioButton>(settings, "optMakeSingleFragment", "Generate only &one fragment:");
    optMakeRangeFragments_ =
        Named<QRadioButton>(settings, "optMakeRangeFragments", "Generate ran&ge:");
    // All fragments stays chosen until the first Load.
    optMakeAllFrags_->setChecked(true);
    auto* single = new PieceNumberBox(settings, "udSingleFragToCreate", "txtSingleFragToCreate",
                                      "Piece to make");
    auto* from =
        new PieceNumberBox(settings, "udFragRangeFrom", "txtFragRangeFrom", "First piece to make");
    auto* to =
        new PieceNumberBox(settings, "udFragRangeTo", "txtFragRangeTo", "Last piece to make");
    udSingleFragToCreate_ = single;
    txtSingleFragToCreate_ = single->Box();
    udFragRangeFrom_ = from;
    txtFragRangeFrom_ = from->Box();
    udFragRangeTo_ = to;
    txtFragRangeTo_ = to->Box();
    auto* toLabel = Named<QLabel>(settings, "lblFragRangeTo", "to");
    auto* grid = new QGridLayout(settings);
    // The intro and the all-fragments option span all five columns; column 4 stretches and pushes
    // the rest to the left.
    grid->addWidget(lblFragRangeIntro_, 0, 0, 1, 5);
    grid->addWidget(optMakeAllFrags_, 1, 0, 1, 5);
    grid->addWidget(optMakeSingleFragment_, 2, 0);
    grid->addWidget(single, 2, 1);
    grid->addWidget(optMakeRangeFragments_, 3, 0);
    grid->addWidget(from, 3, 1);
    grid->addWidget(toLabel, 3, 2);
    grid->addWidget(to, 3, 3);
    grid->setColumnStretch(4, 1);

    QFrame* extra = Frame(this, "fSplitStageExtraOptsAutoAss");
    auto* extraTitle = Heading(extra, "lblExtraFiles", "&Extra Files", 1.0);
    optExtraFilesOn_ = Named<QRadioButton>(
        extra, "optExtraFilesOn", "Generate &scripts or other additional files using plug-ins");
    optExtraFilesNothing_ = Named<QRadioButton>(extra, "optExtraFilesNothing", "D&isabled");
    optExtraFilesNothing_->setChecked(true);
    lvExtraFilesList_ = Named<QTreeWidget>(extra, "lvExtraFilesList");
    lvExtraFilesList_->setAccessibleName("Extra file generators");
    extraTitle->setBuddy(lvExtraFilesList_);
    lvExtraFilesList_->setHeaderHidden(true);
    lvExtraFilesList_->setRootIsDecorated(false);
    auto* extraBox = new QVBoxLayout(extra);
    extraBox->addWidget(extraTitle);
    extraBox->addWidget(optExtraFilesOn_);
    extraBox->addWidget(optExtraFilesNothing_);
    extraBox->addWidget(lvExtraFilesList_);
    extraBox->setContentsMargins(Twips(120), 0, 0, 0);

    // The extra-files options are a pair of their own beside the piece choice.
    auto* pieces = new QButtonGroup(this);
    // Joining a group makes the three piece options exclusive as a group rather than through their
    // parent frame.
    for (QRadioButton* b : {optMakeAllFrags_, optMakeSingleFragment_, optMakeRangeFragments_})
        pieces->addButton(b);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(Twips(120), Twips(60), Twips(60), 0);
    all->addWidget(settings);
    all->addSpacing(Twips(120));
    all->addWidget(extra);
    all->addStretch(1);
}

void SplitStageFragRange::Load(const SplitFragRangeSettings& s, const std::string& caption) {
    lblFragRangeIntro_->setText(QString::fromStdString(caption));
    QRadioButton* modes[] = {optMakeAllFrags_, optMakeSingleFragment_, optMakeRangeFragments_};
    // The integer value of mode indexes this array, so All, Single and Range must be 0, 1 and 2 in
    // this order.
    modes[static_cast<int>(s.mode)]->setChecked(true);
    LoadSpinner(txtSingleFragToCreate_, udSingleFragToCreate_, s.single, s.singleEnabled);
    LoadSpinner(txtFragRangeFrom_, udFragRangeFrom_, s.from, s.rangeEnabled);
    // Both range boxes follow the single rangeEnabled flag.
    LoadSpinner(txtFragRangeTo_, udFragRangeTo_, s.to, s.rangeEnabled);
    (s.extraFilesOn ? optExtraFilesOn_ : optExtraFilesNothing_)->setChecked(true);
    LoadExtraFiles(s.extraFiles);
    lvExtraFilesList_->setEnabled(s.extraFilesListEnabled);
    // A disabled generator list is hidden as well.
    lvExtraFilesList_->setVisible(s.extraFilesListEnabled);
}

void SplitStageFragRange::Store(SplitFragRangeSettings& s) const {
    // With no option checked, the mode is stored as All.
    s.mode = optMakeSingleFragment_->isChecked()   ? RangeMode::Single
             : optMakeRangeFragments_->isChecked() ? RangeMode::Range
                                                   : RangeMode::All;
    StoreSpinner(txtSingleFragToCreate_, udSingleFragToCreate_, s.single);
    StoreSpinner(txtFragRangeFrom_, udFragRangeFrom_, s.from);
    StoreSpinner(txtFragRangeTo_, udFragRangeTo_, s.to);
    s.extraFilesOn = optExtraFilesOn_->isChecked();
    // Row i of the list is paired with extraFiles[i], and only up to the shorter of the two: 3
    // rows against 2 settings write only ticks 0 and 1.
    for (int i = 0;
         i < lvExtraFilesList_->topLevelItemCount() && i < static_cast<int>(s.extraFiles.size());
         ++i)
        s.extraFiles[i].ticked = lvExtraFilesList_->topLevelItem(i)->checkState(0) == Qt::Checked;
}

// The rows are made anew only when the generators offered change, so a tick survives loads.
void SplitStageFragRange::LoadExtraFiles(const std::vector<ExtraFileRow>& rows) {
    // Setting check states sends itemChanged; blocking it keeps a load from looking like the
    // user's ticks.
    QSignalBlocker block(lvExtraFilesList_);
    // The list counts as the same when its count and each row's key, kept under Qt::UserRole,
    // match rows.
    bool same = lvExtraFilesList_->topLevelItemCount() == static_cast<int>(rows.size());
    for (int i = 0; same && i < static_cast<int>(rows.size()); ++i)
        same = lvExtraFilesList_->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString() ==
               rows[i].key;
    if (!same) {
        lvExtraFilesList_->clear();
        for (const ExtraFileRow& r : rows) {
            auto* item = new QTreeWidgetItem(lvExtraFilesList_, {QString::fromStdString(r.text)});
            item->setData(0, Qt::UserRole, QString::fromStdString(r.key));
            // Rows are made checkable so the user can tick a generator.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    // Check states are set from rows on every load, whether or not the rows were rebuilt.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        lvExtraFilesList_->topLevelItem(i)->setCheckState(
            0, rows[i].ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace kb
