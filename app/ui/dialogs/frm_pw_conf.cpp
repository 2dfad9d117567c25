/*
 * Builds the one password confirmation dialog and runs it. Confirm sets the prompt, empties the
 * box, clears okClicked_ and runs the dialog modally. It returns the box's text only when
 * Command1_Click set the flag. Cancel, Escape and the close button go through reject or
 * closeEvent, which empty the box and hide the window. Each showing puts the focus in the box.
 */
#include "app/ui/dialogs/frm_pw_conf.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/widgets.h"

namespace kb {

frmPWconf& frmPWconf::Instance(QWidget* owner) {
    static QPointer<frmPWconf> one;
    // A QPointer, so a window deleted with its owner is made again on the next call. `owner` is
    // used only when the window is made.
    if (one.isNull()) one = new frmPWconf(owner);
    return *one;
}

frmPWconf::frmPWconf(QWidget* owner) : QDialog(owner) {
    setObjectName("frmPWconf");
    setWindowTitle("Password Confirmation");
    setModal(true);
    Label1_ = Named<QLabel>(this, "Label1",
                            "Before splitting takes place, please retype your password to confirm "
                            "that you have entered it correctly...");
    Label1_->setWordWrap(true);
    PWbox_ = Named<QLineEdit>(this, "PWbox");
    PasswordBox(PWbox_);
    PWbox_->setAccessibleName("Password");
    Command1_ = Named<QPushButton>(this, "Command1", "OK");
    Command1_->setDefault(true);
    // Twips(1100) is about 92 px.
    Command1_->setMinimumWidth(Twips(1100));
    Command2_ = Named<QPushButton>(this, "Command2", "Cancel");
    // Not auto-default, so Return never lands on Cancel.
    Command2_->setAutoDefault(false);
    Command2_->setMinimumWidth(Twips(1100));
    connect(Command1_, &QPushButton::clicked, this, &frmPWconf::Command1_Click);
    connect(Command2_, &QPushButton::clicked, this, &frmPWconf::reject);
    // Enter in the box acts as OK and goes no further.
    connect(PWbox_, &QLineEdit::returnPressed, this, &frmPWconf::Command1_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1_);
    buttons->addWidget(Command2_);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(180));
    all->addWidget(Label1_);
    all->addSpacing(Twips(120));
    all->addWidget(PWbox_);
    all->addSpacing(Twips(120));
    all->addLayout(buttons);
    setFixedWidth(Twips(5400));
}

std::optional<std::string> frmPWconf::Confirm(const std::string& prompt) {
    Label1_->setText(QString::fromStdString(prompt));
    PWbox_->clear();
    okClicked_ = false;
    exec();
    // okClicked_ is set only by Command1_Click, so every other way out returns nothing.
    if (!okClicked_) return std::nullopt;
    return PWbox_->text().toStdString();
}

void frmPWconf::Command1_Click() {
    okClicked_ = true;
    // Hiding ends exec(). The box keeps its text so Confirm can read it.
    hide();
}

void frmPWconf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus is set after the base class has shown the window, so the box can take it.
    Form_Activate();
}

void frmPWconf::Form_Activate() { PWbox_->setFocus(); }

// Closing without OK answers Cancel; what was typed does not stay in the box.
void frmPWconf::closeEvent(QCloseEvent* event) {
    PWbox_->clear();
    event->accept();
    hide();
}

void frmPWconf::reject() {
    // Overrides QDialog::reject, which Escape calls. Hiding ends exec() with okClicked_ still
    // false.
    PWbox_->clear();
    hide();
}

}  // namespace kb
