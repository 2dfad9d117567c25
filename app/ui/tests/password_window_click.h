#pragma once
// Clicks Cancel on the password window as a user would, once the window is up: the work before
// it (a join, a compression) may let events run first, so the window is looked for until it
// shows (for a few seconds at most). Where the window has no Cancel it is closed instead, the
// one way out it leaves.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace kb::testing {

// `clicked` becomes true when Cancel was clicked.
inline void ClickCancelOnPasswordWindow(std::shared_ptr<bool> clicked, int tries = 500) {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr || w->objectName() != "frmPWconf") {
        if (tries > 0)
            QTimer::singleShot(
                10, [clicked, tries] { ClickCancelOnPasswordWindow(clicked, tries - 1); });
        return;
    }
    auto* cancel = w->findChild<QPushButton*>("Command2");
    if (cancel == nullptr) {
        w->close();
        return;
    }
    *clicked = true;
    QTest::mouseClick(cancel, Qt::LeftButton);
}

// Starts looking for the window; the result tells whether Cancel was clicked.
inline std::shared_ptr<bool> CancelPasswordWindowWhenShown() {
    auto clicked = std::make_shared<bool>(false);
    QTimer::singleShot(0, [clicked] { ClickCancelOnPasswordWindow(clicked); });
    return clicked;
}

}  // namespace kb::testing
