/*
 * Hosts the options area: a tab bar with General and Plugins tabs sits above a frame that stacks
 * OptGenFrame and PluginManFrame in the same grid cell, with one of them visible at a time. Attach
 * must be called after construction, because it creates the GeneralOptionsFlow that LoadGeneral
 * and every general-tab handler dereference. Attach connects every general-tab button and the
 * slider's signals to the flow, and it makes each change the flow reports redraw the tab from the
 * flow's state. The sliderActing_ flag stops that redraw from resetting the slider while a slider
 * action is still being handled.
 */
#include "app/ui/options/options_page.h"

#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/ui/common/icons.h"
#include "app/ui/common/widgets.h"
#include "app/ui/options/general_options_flow.h"
#include "app/ui/options/opt_gen_frame.h"
#include "app/ui/options/plugin_man_frame.h"

namespace kb {

OptionsPage::OptionsPage(QWidget* parent, PluginHost& plugins) : QFrame(parent) {
    setObjectName("fOptPanel");
    setFrameShape(QFrame::NoFrame);
    OptTabs_ = Named<QTabBar>(this, "OptTabs");
    OptTabs_->addTab("&General");
    // OptTabs_Click compares the tab data keys, not the captions, so a caption with an access key
    // can change without breaking the switch.
    OptTabs_->setTabData(0, QString("General"));
    OptTabs_->addTab("&Plugins");
    OptTabs_->setTabData(1, QString("Plugins"));
    OptTabs_->setExpanding(false);
    OptTabs_->setTabIcon(0, icons::Icon(icons::Kind::Configure));
    OptTabs_->setTabIcon(1, icons::Icon(icons::Kind::Plugin));

    auto* frames = new QFrame(this);
    frames->setObjectName("fOptFrames");
    frames->setFrameShape(QFrame::StyledPanel);
    // Both frames go into cell (0, 0) of the same grid, so they overlap and only visibility
    // decides which one shows.
    QGridLayout* grid = Stack(frames);
    fOptGen_ = new OptGenFrame(frames);
    fPluginMan_ = new PluginManFrame(frames, plugins);
    // Tab 0 (General) starts selected, so only the plug-in frame starts hidden.
    fPluginMan_->hide();
    grid->addWidget(fOptGen_, 0, 0);
    grid->addWidget(fPluginMan_, 0, 0);
    // The new index is ignored because OptTabs_Click reads the current index itself.
    connect(OptTabs_, &QTabBar::currentChanged, this, [this](int) { OptTabs_Click(); });

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(OptTabs_);
    all->addWidget(frames, 1);
}

OptionsPage::~OptionsPage() = default;

void OptionsPage::Attach(std::function<void(int32_t)> applySegment, bool& formLoading) {
    general_ = std::make_unique<GeneralOptionsFlow>(std::move(applySegment), formLoading);
    // The callback is set before the first LoadGeneral call, so every later change the flow
    // reports redraws the tab.
    general_->onChanged = [this] { LoadGeneral(); };
    ConnectGeneral();
    LoadGeneral();
}

void OptionsPage::ConnectGeneral() {
    OptGenFrame* f = fOptGen_;
    GeneralOptionsFlow* g = general_.get();
    // Each button is paired with the flow member function it triggers, so the loop below makes all
    // eight connections the same way.
    const std::pair<QPushButton*, void (GeneralOptionsFlow::*)()> buttons[] = {
        {f->cmdOptGenCancel_, &GeneralOptionsFlow::cmdOptGenCancel_Click},
        {f->cmdOptGenOK_, &GeneralOptionsFlow::cmdOptGenOK_Click},
        {f->cmdOptGenReset_, &GeneralOptionsFlow::cmdOptGenReset_Click},
        {f->cmdOptGenDirSourceSet_, &GeneralOptionsFlow::cmdOptGenDirSourceSet_Click},
        {f->cmdOptGenDirDestSet_, &GeneralOptionsFlow::cmdOptGenDirDestSet_Click},
        {f->cmdOptGenDirSourceClear_, &GeneralOptionsFlow::cmdOptGenDirSourceClear_Click},
        {f->cmdOptGenDirDestClear_, &GeneralOptionsFlow::cmdOptGenDirDestClear_Click},
        {f->cmdOptGenSegSizeDescription_, &GeneralOptionsFlow::cmdOptGenSegSizeDescription_Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [g, handler = handler] { (g->*handler)(); });
    QSlider* slider = f->sldOptGenSegSize_;
    // Every action of the user on the slider counts as a click on it, the keyboard's too.
    connect(slider, &QSlider::actionTriggered, this, [this, g] {
        // The slider has moved but not yet taken its new value; drawing the page now must
        // not put the old one back.
        sliderActing_ = true;
        g->sldOptGenSegSize_Click();
        sliderActing_ = false;
    });
    // Fires once the slider has taken its new value, whether from the user or from code.
    // LoadGeneral blocks this signal when it sets the value itself.
    connect(slider, &QSlider::valueChanged, this,
            [g](int position) { g->sldOptGenSegSize_Change(position); });
    // sliderMoved is emitted only while the handle is being dragged.
    connect(slider, &QSlider::sliderMoved, this, [this] { sldOptGenSegSize_Scroll(); });
}

void OptionsPage::LoadGeneral() {
    const GeneralOptionsFlow& g = *general_;
    OptGenFrame* f = fOptGen_;
    f->txtOptGenDirSource_->setText(QString::fromStdString(g.Source()));
    f->txtOptGenDirDest_->setText(QString::fromStdString(g.Dest()));
    // During a slider action the redraw skips the slider. The QSignalBlocker keeps setValue from
    // emitting valueChanged, which would otherwise feed the value back into the flow.
    if (!sliderActing_) {
        const QSignalBlocker quiet(f->sldOptGenSegSize_);
        f->sldOptGenSegSize_->setValue(g.Position());
    }
    f->lblOptGenSegSizeAmount_->setText(QString::fromStdString(g.SizeText()));
    f->cmdOptGenCancel_->setEnabled(g.RevertEnabled());
    f->cmdOptGenOK_->setEnabled(g.SaveEnabled());
    f->cmdOptGenReset_->setEnabled(g.ResetEnabled());
}

// While the slider is dragged its tip shows the size it stands at.
void OptionsPage::sldOptGenSegSize_Scroll() {
    QSlider* slider = fOptGen_->sldOptGenSegSize_;
    // Uses sliderPosition, the point the handle is being dragged to, so the flow's SizeText
    // describes that position.
    general_->sldOptGenSegSize_Change(slider->sliderPosition());
    const QString text = QString::fromStdString(general_->SizeText());
    slider->setToolTip(text);
    QToolTip::showText(QCursor::pos(), text, slider);
}

void OptionsPage::OptTabs_Click() {
    // The key comes from the tab data. Each frame is shown only when the key matches its name, so
    // an unknown key hides both.
    const QString key = OptTabs_->tabData(OptTabs_->currentIndex()).toString();
    fPluginMan_->setVisible(key == "Plugins");
    fOptGen_->setVisible(key == "General");
}

}  // namespace kb
