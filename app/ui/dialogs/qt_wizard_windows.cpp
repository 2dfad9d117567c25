/*
 * Shows the wizards' password and disk windows over the owner's top-level window: the password
 * window is one shared window, and each disk request gets a fresh dialog.
 */
#include "app/ui/dialogs/qt_wizard_windows.h"

#include <QLabel>

#include "app/ui/dialogs/frm_disk_dialog.h"
#include "app/ui/dialogs/frm_pw_conf.h"

namespace kb {

std::optional<std::string> QtWizardWindows::ConfirmPassword(const std::string& prompt) {
    // A null owner gives a null parent; Instance uses it only when it first makes the window.
    return frmPWconf::Instance(owner_ ? owner_->window() : nullptr).Confirm(prompt);
}

bool QtWizardWindows::RequestDisk(int32_t diskNumber) {
    // Made on the stack and destroyed on return; its constructor has already told the plug-ins.
    frmDiskDialog dialog(owner_ ? owner_->window() : nullptr, plugins_);
    dialog.lblDiskDialog()->setText(QString::fromStdString(DiskRequestText(diskNumber)));
    dialog.exec();
    return dialog.OKClicked;
}

}  // namespace kb
