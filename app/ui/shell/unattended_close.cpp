/*
 * Answers message boxes and closes modal windows with no one at the screen, so a session can close
 * by itself. UnattendedPrompter counts each title-and-text pair and gives the refusing answer,
 * switching to Cancel from the third sighting where Cancel is offered. From the fifth sighting it
 * asks the program to end. Input boxes get an empty string. While it lives, UnattendedClose
 * installs that prompter and an application-wide event filter, dismisses modal windows already
 * open, and queues a dismissal for each modal window shown later.
 */
#include "app/ui/shell/unattended_close.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "app/core/debug_log.h"

namespace kb {

namespace {

constexpr int kCancelFrom = 3;
constexpr int kEndFrom = 5;

bool HasCancel(int style) {
    const int set = style & mb::ButtonMask;
    return set == mb::OKCancel || set == mb::YesNoCancel || set == mb::RetryCancel;
}

// Picks the declining button of each set: No, then Cancel, then Abort, else OK.
Answer RefusingAnswer(int style) {
    switch (style & mb::ButtonMask) {
    case mb::YesNo:
    case mb::YesNoCancel: return Answer::No;
    case mb::OKCancel:
    case mb::RetryCancel: return Answer::Cancel;
    case mb::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::OK;
    }
}

void Dismiss(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // Clicks the first of these buttons the box has, in this order, so the box gets its own
        // refusing answer.
        for (QMessageBox::StandardButton b :
             {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::Ok}) {
            if (QAbstractButton* button = box->button(b)) {
                button->click();
                return;
            }
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
        return;
    }
    window->close();
}

}  // namespace

Answer UnattendedPrompter::MsgBox(const std::string& text, int style, const std::string& title) {
    // Title and text are joined by a newline, so one title with different texts is counted
    // separately. For example, the third identical OKCancel box gets Cancel.
    const int times = ++asked_[title + "\n" + text];
    if (times >= kEndFrom) {
        DebugLog("Closing for the session: the box \"" + title + "\" keeps coming back");
        EndProgram();
    }
    const Answer a =
        times >= kCancelFrom && HasCancel(style) ? Answer::Cancel : RefusingAnswer(style);
    DebugLog("Closing for the session: \"" + title + "\" answered " + AnswerName(a));
    return a;
}

std::string UnattendedPrompter::InputBox(const std::string& /*prompt*/, const std::string& title,
                                         const std::string& /*defaultText*/) {
    DebugLog("Closing for the session: \"" + title + "\" cancelled");
    return "";
}

void UnattendedPrompter::EndProgram() { inner_.EndProgram(); }

UnattendedClose::UnattendedClose() : prompter_(std::make_unique<UnattendedPrompter>(Prompt())) {
    previous_ = SetPrompter(prompter_.get());
    qApp->installEventFilter(this);
    AnswerOpenWindows();
}

UnattendedClose::~UnattendedClose() {
    qApp->removeEventFilter(this);
    // Restores the previous prompter only if this one is still current, so one installed later is
    // not replaced.
    if (&Prompt() == prompter_.get()) SetPrompter(previous_);
}

void UnattendedClose::AnswerOpenWindows() {
    // A closed window gives the next one its place; one that stays open ends the loop.
    QWidget* last = nullptr;
    while (QWidget* w = QApplication::activeModalWidget()) {
        // If dismissing leaves the same window active, the loop stops instead of spinning on it.
        if (w == last) break;
        last = w;
        Dismiss(w);
    }
}

bool UnattendedClose::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Closed once its own event loop runs, as a click would close it.
        if (w->isWindow() && w->isModal())
            QMetaObject::invokeMethod(
                w,
                [p = QPointer<QWidget>(w)] {
                    // The QPointer check skips a window destroyed or hidden before the queued call
                    // runs.
                    if (p && p->isVisible()) Dismiss(p);
                },
                Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kb
