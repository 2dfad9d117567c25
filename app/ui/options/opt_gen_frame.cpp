/*
 * Builds the general options panel, which has two read-only folder boxes with Browse and Clear
 * buttons, a segment-size slider with an amount label and an Explain button, a note that points to
 * the plugins tab, and Reset, Save and Revert buttons. The constructor lays these out and ends by
 * calling Load with a default OptGenSettings, so the panel starts filled. Load and Store copy
 * values between an OptGenSettings and the widgets. The slider holds an exponent, and the amount
 * label shows two raised to that exponent in kb. The widgets are kept as members, and OptionsPage
 * reads them directly to connect their signals and redraw them.
 */
#include "app/ui/options/opt_gen_frame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/ui/common/widgets.h"

namespace kb {

namespace {

// One row of the default folders: label, read-only text box, Browse and Clear. Both rows have
// a Browse and a Clear, each with an access key of its own.
struct FolderRowSpec {
    const char* label;
    const char* caption;
    const char* box;
    const char* accessible;
    const char* setName;
    const char* setCaption;
    const char* clearName;
    const char* clearCaption;
};

// Creates the label, the box and both buttons under parent and places them in columns 0 to 3 of
// the given grid row. It returns the box and passes the two buttons back through the reference
// parameters. Because the label is the buddy of the box, the label's access key moves focus to the
// box.
QLineEdit* FolderRow(QGridLayout* grid, int row, QWidget* parent, const FolderRowSpec& spec,
                     QPushButton*& set, QPushButton*& clear) {
    auto* l = Named<QLabel>(parent, spec.label, spec.caption);
    auto* e = Named<QLineEdit>(parent, spec.box);
    // The text changes only through setText calls. The button-coloured background makes the box
    // look different from an editable field.
    e->setReadOnly(true);
    e->setAccessibleName(spec.accessible);
    e->setStyleSheet("QLineEdit { background: palette(button); }");
    l->setBuddy(e);
    set = Named<QPushButton>(parent, spec.setName, spec.setCaption);
    clear = Named<QPushButton>(parent, spec.clearName, spec.clearCaption);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    grid->addWidget(set, row, 2);
    grid->addWidget(clear, row, 3);
    return e;
}

}  // namespace

OptGenFrame::OptGenFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("fOptGen");
    setFrameShape(QFrame::NoFrame);
    auto* dirs = Named<QGroupBox>(this, "fOptGenDefaultDirs", "Default directories");
    auto* dirGrid = new QGridLayout(dirs);
    // The source row is grid row 0 and the destination row is row 1. The captions use different
    // access keys (s, B, C against d, w, l), so no two of the six controls share a key.
    txtOptGenDirSource_ = FolderRow(
        dirGrid, 0, dirs,
        {"lblOptGenDirSource", "Default &source:", "txtOptGenDirSource", "Default source folder",
         "cmdOptGenDirSourceSet", "&Browse", "cmdOptGenDirSourceClear", "&Clear"},
        cmdOptGenDirSourceSet_, cmdOptGenDirSourceClear_);
    txtOptGenDirDest_ = FolderRow(dirGrid, 1, dirs,
                                  {"lblOptGenDirDest", "Default &destination:", "txtOptGenDirDest",
                                   "Default destination folder", "cmdOptGenDirDestSet", "Bro&wse",
                                   "cmdOptGenDirDestClear", "C&lear"},
                                  cmdOptGenDirDestSet_, cmdOptGenDirDestClear_);
    // Only column 1 stretches, so the text boxes take any spare width while the labels and buttons
    // keep their natural size.
    dirGrid->setColumnStretch(1, 1);

    auto* segments = Named<QGroupBox>(this, "fOptGenSegSize", "Segment Buffer Size");
    auto* segLabel = Named<QLabel>(segments, "lblOptGenSegSizeLabel", "B&uffer size:");
    sldOptGenSegSize_ = Named<QSlider>(segments, "sldOptGenSegSize", Qt::Horizontal);
    // The value is an exponent. The range 4 to 11 gives labels from 1 << 4 = 16 kb up to 1 << 11 =
    // 2048 kb.
    sldOptGenSegSize_->setRange(4, 11);
    sldOptGenSegSize_->setPageStep(2);
    sldOptGenSegSize_->setSingleStep(1);
    sldOptGenSegSize_->setTickPosition(QSlider::TicksBelow);
    sldOptGenSegSize_->setAccessibleName("Segment buffer size");
    segLabel->setBuddy(sldOptGenSegSize_);
    lblOptGenSegSizeAmount_ = Named<QLabel>(segments, "lblOptGenSegSizeAmount");
    // The fixed minimum width keeps the slider from resizing as the label grows from "16 kb" to
    // "2048 kb".
    lblOptGenSegSizeAmount_->setMinimumWidth(Twips(900));
    cmdOptGenSegSizeDescription_ =
        Named<QPushButton>(segments, "cmdOptGenSegSizeDescription", "E&xplain");
    auto* segRow = new QHBoxLayout(segments);
    segRow->addWidget(segLabel);
    segRow->addWidget(sldOptGenSegSize_, 1);
    segRow->addWidget(lblOptGenSegSizeAmount_);
    segRow->addWidget(cmdOptGenSegSizeDescription_);

    auto* pluginInfo = Named<QLabel>(this, "lblOptGenPluginInfo",
                                     "To configure script generation, encryption and other "
                                     "features, please configure the relevant plug-in on the "
                                     "plugins tab.");
    pluginInfo->setWordWrap(true);
    cmdOptGenReset_ = Named<QPushButton>(this, "cmdOptGenReset", "&Reset to defaults");
    cmdOptGenOK_ = Named<QPushButton>(this, "cmdOptGenOK", "S&ave");
    cmdOptGenCancel_ = Named<QPushButton>(this, "cmdOptGenCancel", "Re&vert");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOptGenReset_);
    buttons->addStretch(1);
    buttons->addWidget(cmdOptGenOK_);
    buttons->addWidget(cmdOptGenCancel_);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(Twips(240), Twips(180), Twips(240), Twips(180));
    all->addWidget(dirs);
    all->addWidget(segments);
    // The stretch pushes the plug-in note and the button row to the bottom of the frame.
    all->addStretch(1);
    all->addWidget(pluginInfo);
    all->addLayout(buttons);
    // Fills the widgets from a default-constructed OptGenSettings, so they never start out blank.
    Load(OptGenSettings{});
}

void OptGenFrame::Load(const OptGenSettings& s) {
    txtOptGenDirSource_->setText(QString::fromStdString(s.dirSource));
    txtOptGenDirDest_->setText(QString::fromStdString(s.dirDest));
    sldOptGenSegSize_->setValue(s.segSize);
    // The label shows the size rather than the exponent. For example, segSize 8 gives 1 << 8 =
    // 256, shown as "256 kb".
    lblOptGenSegSizeAmount_->setText(QString::number(1 << s.segSize) + " kb");
}

// Writes back the raw slider exponent (4 to 11), not the kb amount shown in the label.
void OptGenFrame::Store(OptGenSettings& s) const {
    s.dirSource = txtOptGenDirSource_->text().toStdString();
    s.dirDest = txtOptGenDirDest_->text().toStdString();
    s.segSize = sldOptGenSegSize_->value();
}

}  // namespace kb
