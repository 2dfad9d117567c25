/*
 * A progress panel with a bold caption, two labelled bars each with a percent label, a bottom
 * text, a timings box and a Cancel button that emits Cancelled. Setters write straight into the
 * child widgets and getters read them back, so the widgets hold the panel's state. StartTimings
 * takes a start tick from the shared tick source and shows the timings box. After that, each
 * percent change on the bar chosen by progbarTimings_ runs UpdateTimings, which works out elapsed
 * and remaining time and smooths the remaining time through SmoothTimeLeft. StopTimings hides the
 * box again.
 */
#include "app/ui/common/uc_progress_panel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

#include "app/ui/common/icons.h"
#include "app/ui/common/ui_text.h"

namespace kb {

namespace {

uint32_t SystemTicks() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A function-local static, so the source exists on first use and is shared by every panel.
ucProgressPanel::TickSource& Ticks() {
    static ucProgressPanel::TickSource source = SystemTicks;
    return source;
}

// One piece of a duration text, with a trailing ", " that FormatDuration later trims. Zero gives
// an empty piece, so that unit is left out: Part(3, "minute", "minutes") gives "3 minutes, ".
std::string Part(int64_t n, const char* one, const char* many) {
    if (n == 0) return "";
    if (n == 1) return std::string("1 ") + one + ", ";
    return std::to_string(n) + " " + many + ", ";
}

}  // namespace

// An empty source puts the steady clock back, so Ticks() always holds something callable.
void ucProgressPanel::SetTickSource(TickSource source) {
    Ticks() = source ? std::move(source) : TickSource(SystemTicks);
}

ucProgressPanel::ucProgressPanel(QWidget* parent) : QWidget(parent) {
    imgProgPanel_ = new QLabel(this);
    imgProgPanel_->setObjectName("imgProgPanel");
    imgProgPanel_->setPixmap(icons::Pixmap(icons::Kind::Progress, 48));
    imgProgPanel_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTopText_ = new QLabel(this);
    lblTopText_->setObjectName("lblTopText");
    QFont big = lblTopText_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    lblTopText_->setFont(big);
    lblTopText_->setWordWrap(true);

    auto* bars = new QVBoxLayout;
    bars->addWidget(lblTopText_);
    bars->addSpacing(6);
    // Index 0 is bar 1 and index 1 is bar 2, with object names such as "lblPB1", "pb1" and
    // "pctPB1".
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        lblPB_[i] = new QLabel(this);
        lblPB_[i]->setObjectName("lblPB" + n);
        pb_[i] = new QProgressBar(this);
        pb_[i]->setObjectName("pb" + n);
        pb_[i]->setRange(0, 100);
        pb_[i]->setTextVisible(false);
        pctPB_[i] = new QLabel("0%", this);
        pctPB_[i]->setObjectName("pctPB" + n);
        // Wide enough for "100%" plus 6 pixels, so the bar beside it does not shift as the figure
        // grows.
        pctPB_[i]->setMinimumWidth(pctPB_[i]->fontMetrics().horizontalAdvance("100%") + 6);
        pctPB_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* row = new QHBoxLayout;
        row->addWidget(pb_[i], 1);
        row->addWidget(pctPB_[i]);
        bars->addWidget(lblPB_[i]);
        bars->addLayout(row);
    }
    lblSideText_ = new QLabel(this);
    lblSideText_->setObjectName("lblSideText");
    lblSideText_->setWordWrap(true);
    bars->addSpacing(4);
    bars->addWidget(lblSideText_);
    bars->addStretch(1);

    fTimings_ = new QGroupBox("Timings", this);
    fTimings_->setObjectName("fTimings");
    lblTimings_ = new QLabel(fTimings_);
    lblTimings_->setObjectName("lblTimings");
    lblTimings_->setWordWrap(true);
    (new QVBoxLayout(fTimings_))->addWidget(lblTimings_);

    cmdCancel_ = new QPushButton("Cancel", this);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cmdCancel_->setMinimumWidth(cmdCancel_->sizeHint().width() + 24);
    // A click runs cmdCancel_Click, which disables the button before emitting Cancelled.
    connect(cmdCancel_, &QPushButton::clicked, this, &ucProgressPanel::cmdCancel_Click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fTimings_, 1);
    bottom->addStretch(0);
    bottom->addWidget(cmdCancel_, 0, Qt::AlignBottom | Qt::AlignRight);
    bars->addLayout(bottom);

    // Captions come from owners and plug-ins and are shown as they stand, never as markup.
    for (QLabel* l : {lblTopText_, lblPB_[0], lblPB_[1], lblSideText_, lblTimings_})
        l->setTextFormat(Qt::PlainText);

    auto* top = new QHBoxLayout(this);
    top->addWidget(imgProgPanel_, 0, Qt::AlignTop);
    top->addLayout(bars, 1);

    // The timings show only between StartTimings and StopTimings.
    fTimings_->hide();
    lblTimings_->hide();

    // A newly placed panel: the defaults in the order they are applied.
    SetBottomText("");
    SetCaption("Please wait...");
    SetPB1Percent(0);
    // Each caption setter also shows its bar, so bar 1 starts visible.
    SetPB1Caption("");
    SetPB2Percent(0);
    SetPB2Caption("");
    // This must follow SetPB2Caption(""), which has just shown bar 2 again.
    SetPB2Visible(false);
    SetProgbarTimings(0);
}

// Returns the label's text as DisplayText left it, not the string that was passed in.
std::string ucProgressPanel::Caption() const { return lblTopText_->text().toStdString(); }
void ucProgressPanel::SetCaption(const std::string& text) {
    lblTopText_->setText(DisplayText(text));
}

std::string ucProgressPanel::PB1Caption() const { return lblPB_[0]->text().toStdString(); }
void ucProgressPanel::SetPB1Caption(const std::string& text) {
    lblPB_[0]->setText(DisplayText(text));
    // Shows the bar even when the caption is empty.
    SetPB1Visible(true);
}

std::string ucProgressPanel::PB2Caption() const { return lblPB_[1]->text().toStdString(); }
void ucProgressPanel::SetPB2Caption(const std::string& text) {
    lblPB_[1]->setText(DisplayText(text));
    SetPB2Visible(true);
}

int16_t ucProgressPanel::PB1Percent() const { return static_cast<int16_t>(pb_[0]->value()); }
void ucProgressPanel::SetPB1Percent(int16_t percent) {
    SetBarPercent(0, percent);
    // Only the bar chosen by progbarTimings_ drives the timing text; here that is bar 1, selected
    // by 0.
    if (progbarTimings_ == 0) UpdateTimings();
}

int16_t ucProgressPanel::PB2Percent() const { return static_cast<int16_t>(pb_[1]->value()); }
void ucProgressPanel::SetPB2Percent(int16_t percent) {
    SetBarPercent(1, percent);
    // Bar 2 drives the timings when progbarTimings_ is 1.
    if (progbarTimings_ == 1) UpdateTimings();
}

// `bar` is 0 or 1. The percent label is cached per bar in shownPercent_.
void ucProgressPanel::SetBarPercent(int bar, int16_t percent) {
    pb_[bar]->setValue(percent);
    // Owners repeat a figure many times over (a plug-in may report every few hundred bytes):
    // the text is made only when the figure changes.
    if (percent == shownPercent_[bar]) return;
    shownPercent_[bar] = percent;
    pctPB_[bar]->setText(QString::number(percent) + "%");
}

// Visibility reads the widgets' own hidden state: a panel on a hidden page keeps its state.
bool ucProgressPanel::PB1Visible() const { return !pb_[0]->isHidden(); }
void ucProgressPanel::SetPB1Visible(bool visible) { SetBarVisible(0, visible); }
bool ucProgressPanel::PB2Visible() const { return !pb_[1]->isHidden(); }
void ucProgressPanel::SetPB2Visible(bool visible) { SetBarVisible(1, visible); }

void ucProgressPanel::SetBarVisible(int bar, bool visible) {
    // The caption, the bar and the percent label are hidden or shown together.
    lblPB_[bar]->setHidden(!visible);
    pb_[bar]->setHidden(!visible);
    pctPB_[bar]->setHidden(!visible);
}

std::string ucProgressPanel::BottomText() const { return lblSideText_->text().toStdString(); }
void ucProgressPanel::SetBottomText(const std::string& text) {
    lblSideText_->setText(DisplayText(text));
}

bool ucProgressPanel::CancelVisible() const { return !cmdCancel_->isHidden(); }
void ucProgressPanel::SetCancelVisible(bool visible) {
    cmdCancel_->setHidden(!visible);
    // Showing the button enables it again, so a click from an earlier task does not leave it
    // disabled; that also resets CancelClicked.
    if (visible) cmdCancel_->setEnabled(true);
}

// The button's own disabled state, as for visibility: a panel on a page that is disabled as a
// whole (another tab is shown) has not been cancelled.
bool ucProgressPanel::CancelClicked() const {
    // setEnabled(false) on the button itself sets WA_ForceDisabled, and only cmdCancel_Click does
    // that here. A disabled parent does not set it.
    return CancelVisible() && cmdCancel_->testAttribute(Qt::WA_ForceDisabled);
}

// Follows the hidden state that StartTimings and StopTimings set on the label.
bool ucProgressPanel::ShowTimings() const { return !lblTimings_->isHidden(); }

void ucProgressPanel::cmdCancel_Click() {
    // A disabled button emits no further clicks, so Cancelled is emitted once until
    // SetCancelVisible(true) runs.
    cmdCancel_->setEnabled(false);
    emit Cancelled();
}

void ucProgressPanel::StartTimings() {
    timingStart_ = Ticks()();
    lblTimings_->setText("");
    lblTimings_->show();
    fTimings_->show();
    int64_t none = 0;
    // A zero time left resets the smoothing state, so the last run's estimate does not carry over.
    SmoothTimeLeft(none, 0);
}

void ucProgressPanel::StopTimings() {
    lblTimings_->hide();
    fTimings_->hide();
}

void ucProgressPanel::UpdateTimings() {
    // While the box is hidden, nothing is worked out.
    if (!ShowTimings()) return;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the tick count.
    const int64_t e = static_cast<uint32_t>(Ticks()() - timingStart_);
    // The value is read back from the chosen bar, so it is what QProgressBar accepted.
    const int value = (progbarTimings_ == 0 ? pb_[0] : pb_[1])->value();
    const float f = static_cast<float>(value) / 100.0f;
    // Under a second there is no time to say yet: the box stays empty until there is.
    const std::string elapsed = FormatDuration(e);
    if (elapsed.empty()) {
        lblTimings_->setText("");
        return;
    }
    std::string text = "Elapsed time: " + elapsed;
    // The estimate appears only past 5% and after 3 seconds; before that the box shows only the
    // elapsed time.
    if (f > 0.05f && e > 3000) {
        // In 64 bits: a long task at a small fraction goes far past 32-bit milliseconds.
        int64_t left = std::llrint(static_cast<double>(e) / static_cast<double>(f)) - e;
        SmoothTimeLeft(left, e);
        // Ten seconds or less shows this fixed phrase instead of a duration.
        if (left <= 10000) text += "\r\rEstimated time left: Less than 10 seconds";
        else text += "\r\rEstimated time left: " + FormatDuration(left);
    }
    lblTimings_->setText(DisplayText(text));
}

// Steadies the remaining time, which is passed in raw and written back as the value to show. If
// the raw value lies outside a tolerance of 20% of itself (at least 10 s) around the shown value,
// the shown value jumps to raw + 5 s. Otherwise the shown value counts down by real time, at most
// once per 500 ms. Example: raw 180000 against a shown 0 jumps to 185000. A call at 61000 then
// only sets nextStepAt_ to 61500. At 62000 the shown value drops by (62000 - 61500) + 500 = 1000,
// to 184000.
void ucProgressPanel::SmoothTimeLeft(int64_t& timeLeft, int64_t now) {
    if (timeLeft == 0) {
        displayedTimeLeft_ = 0;
        nextStepAt_ = 0;
        return;
    }
    int64_t tolerance =
        static_cast<int64_t>(std::floor(static_cast<double>(timeLeft) * static_cast<double>(0.2f)));
    // The tolerance is at least 10 s, so short estimates do not keep jumping.
    if (tolerance < 10000) tolerance = 10000;
    if (displayedTimeLeft_ < timeLeft - tolerance || displayedTimeLeft_ > timeLeft + tolerance) {
        displayedTimeLeft_ = timeLeft + 5000;
    } else if (now > nextStepAt_) {
        // The first step after a reset has nothing to subtract; it only sets the next step time.
        if (nextStepAt_ > 0) displayedTimeLeft_ -= (now - nextStepAt_) + 500;
        nextStepAt_ = now + 500;
    }
    timeLeft = displayedTimeLeft_;
}

// Under a second gives "". For example, 3723000 ms is 3723 s, which is 62 min 3 s, which is 1 h 2
// min 3 s. That gives "1 hour, 2 minutes, 3 seconds." Zero units are left out, so 3600000 gives "1
// hour.".
std::string ucProgressPanel::FormatDuration(int64_t milliseconds) {
    if (milliseconds < 1000) return "";
    int64_t s = milliseconds / 1000;
    int64_t m = s / 60;
    s -= 60 * m;
    int64_t h = m / 60;
    m -= 60 * h;
    int64_t d = h / 24;
    h -= 24 * d;
    std::string text = Part(d, "day", "days") + Part(h, "hour", "hours") +
                       Part(m, "minute", "minutes") + Part(s, "second", "seconds");
    // Replaces the last piece's ", " with a full stop.
    if (!text.empty()) text = text.substr(0, text.size() - 2) + ".";
    return text;
}

}  // namespace kb
