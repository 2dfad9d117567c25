/*
 * A fixed-size modal dialog that asks for a disk, with a drawn disk icon, a message label, OK and
 * Cancel. The constructor tells the plug-ins of the given host about the request before the caller
 * fills in the message. OK and Cancel set OKClicked and hide the dialog, which ends exec(); the
 * caller reads OKClicked afterwards.
 */
#include "app/ui/dialogs/frm_disk_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/pluginhost/plugin_sys.h"
#include "app/ui/common/widgets.h"

namespace kb {
namespace {

// A disk: a dark square body with its metal shutter and paper label.
QPixmap DiskPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16-unit grid so the picture scales with `size`; at 40 px one unit is 2.5 px.
    const qreal u = size / 16.0;
    QPainterPath body;
    body.moveTo(1 * u, 1 * u);
    // The path cuts off the body's top-right corner.
    body.lineTo(13 * u, 1 * u);
    body.lineTo(15 * u, 3 * u);
    body.lineTo(15 * u, 15 * u);
    body.lineTo(1 * u, 15 * u);
    body.closeSubpath();
    p.fillPath(body, QColor(0x2f, 0x5f, 0x9e));
    p.fillRect(QRectF(4 * u, 1 * u, 8 * u, 5 * u), QColor(0xc8, 0xcd, 0xd4));
    p.fillRect(QRectF(9 * u, 2 * u, 2 * u, 3 * u), QColor(0x2f, 0x5f, 0x9e));
    p.fillRect(QRectF(3 * u, 8.5 * u, 10 * u, 6.5 * u), Qt::white);
    return pm;
}

}  // namespace

frmDiskDialog::frmDiskDialog(QWidget* owner, PluginHost* plugins)
    : QDialog(owner), plugins_(plugins) {
    setObjectName("frmDiskDialog");
    setWindowTitle("Disk Request");
    setModal(true);
    imgDiskDialog_ = Named<QLabel>(this, "imgDiskDialog");
    imgDiskDialog_->setPixmap(DiskPicture(40));
    lblDiskDialog_ = Named<QLabel>(this, "lblDiskDialog", "[Disk request]");
    lblDiskDialog_->setWordWrap(true);
    cmdOK_ = Named<QPushButton>(this, "cmdOK", "OK");
    cmdCancel_ = Named<QPushButton>(this, "cmdCancel", "Cancel");
    // As the default button, OK is pressed by Return.
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &frmDiskDialog::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmDiskDialog::cmdCancel_Click);

    auto* message = new QHBoxLayout;
    message->addWidget(imgDiskDialog_, 0, Qt::AlignVCenter);
    message->addSpacing(Twips(180));
    message->addWidget(lblDiskDialog_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(180));
    all->addLayout(message, 1);
    all->addSpacing(Twips(120));
    all->addLayout(buttons);
    // Twips(4800) by Twips(1800) is 400 by 150 px.
    setFixedSize(Twips(4800), Twips(1800));
    // Runs before the caller sets the message or calls exec, so the plug-ins hear of the request
    // first.
    Form_Load();
}

void frmDiskDialog::Form_Load() {
    // With no host, no event is sent.
    if (plugins_ != nullptr) plugins_->BroadcastPluginEvent(PLUGIN_EVT_DISK_REQUEST);
}

void frmDiskDialog::cmdOK_Click() {
    OKClicked = true;
    // Hiding a dialog that runs in exec() ends its event loop, so exec returns.
    hide();
}

void frmDiskDialog::cmdCancel_Click() {
    OKClicked = false;
    hide();
}

}  // namespace kb
