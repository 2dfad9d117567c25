/*
 * Builds the splitter wizard's opening stage: a welcome heading, a question, and two radio buttons
 * that choose between splitting one file and splitting a set of files and folders. Load and Store
 * move that one choice between the buttons and SplitIntroSettings.multiFile.
 */
#include "app/ui/splitter/split_stage_intro.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/common/widgets.h"

namespace kb {

SplitStageIntro::SplitStageIntro(QWidget* parent) : QFrame(parent) {
    setObjectName("fSplitStageIntro");
    setFrameShape(QFrame::NoFrame);
    auto* intro = Heading(this, "lblSplitWizWelcome",
                          "Welcome to the SplitterWizard. This wizard will help you cut a file, "
                          "or a selection of files and folders, into pieces.",
                          1.1);
    auto* question = Named<QLabel>(this, "lblSplitWizWhat", "What would you like to split?");
    optSplitSingleFile_ = Named<QRadioButton>(this, "optSplitSingleFile",
                                              "Just split a &single file (>1GB compatible)");
    optSplitMultiFile_ = Named<QRadioButton>(
        this, "optSplitMultiFile", "Split &multiple files or split entire folders (<1GB only)");
    // The single-file button starts checked so the pair never opens with neither choice made.
    optSplitSingleFile_->setChecked(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(Twips(240), Twips(120), Twips(120), 0);
    box->addWidget(intro);
    box->addSpacing(Twips(240));
    box->addWidget(question);
    box->addSpacing(Twips(60));
    box->addWidget(optSplitSingleFile_);
    box->addWidget(optSplitMultiFile_);
    box->addStretch(1);
}

// Both buttons are auto-exclusive radio buttons of the same parent, so checking one unchecks the
// other and a single call sets the pair.
void SplitStageIntro::Load(const SplitIntroSettings& s) {
    (s.multiFile ? optSplitMultiFile_ : optSplitSingleFile_)->setChecked(true);
}

void SplitStageIntro::Store(SplitIntroSettings& s) const {
    // Only the multi-file button is read, so any state in which it is unchecked is stored as
    // single-file.
    s.multiFile = optSplitMultiFile_->isChecked();
}

}  // namespace kb
