#pragma once
// Small helpers every page builds its controls with: a widget that carries its control name,
// a plain frame, a bold heading, the picture column of a wizard, and the twips scale the
// window's layout is given in.

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <utility>

#include "app/ui/common/icons.h"

class QGridLayout;
class QLayout;
class QLineEdit;
class QPushButton;

namespace kb {

// One twip is 1/1440 inch; the window's layout is given in twips and drawn at this scale.
int Twips(int twips);

// A new child widget named as its control, so tests and the plug-ins' window look-up find it.
template <class W, class... Args>
W* Named(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// Makes a window no larger than the part of its screen that windows may use (the screen
// without its panels), frame included, and moves it onto that part.
void FitToScreen(QWidget& window);

// A frame without a border, named as its control.
QFrame* Frame(QWidget* parent, const char* name);

// Makes a text box hide what is typed, showing "*" for each character whatever the style's own
// mask is.
void PasswordBox(QLineEdit* box);

// A label that names `control`: screen readers speak it as what the control is for, and its
// access key moves the focus to the control.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, QWidget* control);

// The caption with its first `letter` (either case) marked as its access key; a caption without
// the letter is returned as it is.
QString WithAccessKey(QString caption, QChar letter);

// Has Return or Enter that no control of `page` took for itself press `button`, as a dialog
// presses its default button. A focused push button takes the key for itself, as in a dialog;
// a text box keeps it, as Enter there is the confirmation of its typed value.
void ReturnPresses(QWidget* page, QPushButton* button);

// After a wizard's button changed its page: the focus back on the control that had it while
// that can still take it (a pressed Next), otherwise on the first control of `page` that Tab
// reaches. Meanwhile Qt has moved it on from a control hidden with its page, or from a Next
// switched off for a moment, to the next control in the window, often Help, where the next
// Return would open the help instead of going on. A focus the page placed itself stays.
void FocusAfterPageChange(QWidget* had, QWidget* page);

// A bold, word-wrapped label, its font scaled from the window's.
QLabel* Heading(QWidget* parent, const char* name, const QString& text, double scale = 1.25);

// The picture column at the left of a wizard: a deep blue band with the wizard's icon and name.
class WizardArt : public QWidget {
public:
    WizardArt(QWidget* parent, const char* name, icons::Kind kind, QString title);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    icons::Kind kind_;
    QString title_;
};

// A grid whose one cell holds all the frames of a page, so that each is shown or hidden on its
// own.
QGridLayout* Stack(QWidget* owner);

// Lays out a wizard's page: its picture column at the left, its own controls beside it.
QFrame* WizardPage(QFrame* page, QWidget* art, QLayout* right);

}  // namespace kb
