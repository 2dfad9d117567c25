/*
 * Provides the helpers pages build their controls with. They cover a twips-to-pixels scale,
 * fitting a window onto its screen, named frames and labels, access keys, a Return-key filter that
 * presses a page's button, focus placement after a wizard changes page, and the painted picture
 * column of a wizard.
 */
#include "app/ui/common/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kb {

namespace {

// The layout's twips are drawn a little larger than the classic 15 twips to the pixel, so
// that texts stay readable on today's screens.
constexpr double kTwipsPerPixel = 12.0;

// Key events a focused control leaves unused travel up to its page, where this filter meets
// them.
class ReturnKey : public QObject {
public:
    // Parented to the page, so it is deleted with the page.
    ReturnKey(QWidget* page, QPushButton* button) : QObject(page), page_(page), button_(button) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses that reach the page itself are handled, after the focused control has
        // left them unused.
        if (watched != page_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // The keypad modifier is ignored so the keypad's Enter counts. Any other modifier, such as
        // Ctrl+Return, passes on.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        QWidget* focus = QApplication::focusWidget();
        // An editable text box keeps the key: it is eaten without pressing anything. A read-only
        // box falls through to the button.
        if (const auto* box = qobject_cast<QLineEdit*>(focus); box != nullptr && !box->isReadOnly())
            return true;
        // An option or check box is no button of its own: Return goes on past it.
        auto* own = qobject_cast<QAbstractButton*>(focus);
        // A focused push button presses itself. An option or check box, or any other control,
        // makes the page's button press.
        QAbstractButton* pressed = own != nullptr && !own->isCheckable() ? own : button_;
        // A hidden or disabled button does nothing, but the key is still eaten.
        if (pressed->isVisible() && pressed->isEnabled()) pressed->click();
        return true;
    }

private:
    QWidget* page_;
    QPushButton* button_;
};

}  // namespace

// Twips(2160) is 2160 / 12 = 180 px. lround rounds halves away from zero, so Twips(1100) is 91.67,
// which becomes 92.
int Twips(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

void FitToScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    // The frame's size is known once the window exists.
    window.winId();
    const QRect room = screen->availableGeometry();
    // The decoration's size: the frame's size minus the client area's size.
    const QSize frame = window.frameGeometry().size() - window.size();
    // The client area shrinks so that client plus frame fits the free part of the screen; it never
    // grows.
    window.resize(window.size().boundedTo(room.size() - frame));
    QRect placed = window.frameGeometry();
    // Right and bottom are clamped before left and top, so a window that still overhangs keeps its
    // top-left corner on screen.
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    window.move(placed.topLeft());
}

QFrame* Frame(QWidget* parent, const char* name) {
    auto* f = Named<QFrame>(parent, name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

void PasswordBox(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text, QWidget* control) {
    auto* l = Named<QLabel>(parent, name, text);
    // With the label as buddy, its access key moves the focus to `control`.
    l->setBuddy(control);
    return l;
}

QString WithAccessKey(QString caption, QChar letter) {
    // Only the first match is marked: WithAccessKey("Save file", 'f') gives "Save &file".
    const qsizetype at = caption.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0) caption.insert(at, '&');
    return caption;
}

void ReturnPresses(QWidget* page, QPushButton* button) { new ReturnKey(page, button); }

void FocusAfterPageChange(QWidget* had, QWidget* page) {
    // Does nothing unless the page is shown in the active window.
    if (page == nullptr || !page->isVisible() || !page->isActiveWindow()) return;
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && page->isAncestorOf(now)) return;
    // The old control counts only if it is in the same window and can still take the focus.
    if (had != nullptr && had->window() == page->window() && had->isVisible() && had->isEnabled()) {
        had->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Walks the focus chain once around from the page back to it. The first descendant that is
    // visible, enabled and reachable by Tab takes the focus.
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) != 0) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QLabel* Heading(QWidget* parent, const char* name, const QString& text, double scale) {
    auto* l = Named<QLabel>(parent, name, text);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

WizardArt::WizardArt(QWidget* parent, const char* name, icons::Kind kind, QString title)
    : QWidget(parent), kind_(kind), title_(std::move(title)) {
    setObjectName(name);
    // A fixed width of Twips(2160), which is 180 px.
    setFixedWidth(Twips(2160));
}

void WizardArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x2a, 0x74, 0xc6));
    g.setColorAt(1, QColor(0x12, 0x36, 0x63));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), 8, 8);
    // The icon is half the width (90 px at 180 px wide), centred and drawn 28 px from the top.
    const int size = width() / 2;
    p.drawPixmap((width() - size) / 2, 28, icons::Pixmap(kind_, size));
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    p.setFont(f);
    p.setPen(Qt::white);
    // The title goes in a 40 px strip just below the icon.
    p.drawText(QRect(0, 36 + size, width(), 40), Qt::AlignHCenter | Qt::AlignTop, title_);
    p.setPen(QColor(255, 255, 255, 40));
    // Six faint rounded marks, each one step further right and higher, near the bottom edge.
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(14 + 16 * i, height() - 34 - 5 * i, 12, 8), 2, 2);
}

QGridLayout* Stack(QWidget* owner) {
    auto* grid = new QGridLayout(owner);
    // Zero margins, so the stacked frames fill the owner.
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

QFrame* WizardPage(QFrame* page, QWidget* art, QLayout* right) {
    auto* all = new QHBoxLayout(page);
    all->setContentsMargins(0, 0, 0, 0);
    // Twips(120) is 10 px of spacing. The right part stretches while the art keeps its fixed
    // width.
    all->setSpacing(Twips(120));
    all->addWidget(art);
    all->addLayout(right, 1);
    return page;
}

}  // namespace kb
