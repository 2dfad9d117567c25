/*
 * Checks the layout of rendered windows. SaveAndCheck shows a window and processes events so its
 * layout settles. It then saves a PNG of it into the build's screenshots folder and turns each
 * string from LayoutFaults into a test failure. LayoutFaults first measures the window against its
 * screen's available geometry. Next it gathers the visible controls through CollectControls and
 * reports labels and buttons whose text lacks room or that a parent clips. Last, it reports each
 * pair of controls, neither inside the other, whose seen rectangles intersect. Describe and Text
 * format widgets and rectangles for these messages.
 */
#include "app/ui/tests/render_check.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace kb::testing {

namespace {

// Names a widget in fault messages: its object name, or its class name when it has none. A label's
// or button's text follows in quotes, cut to 40 characters.
std::string Describe(const QWidget* w) {
    std::string name = w->objectName().toStdString();
    if (name.empty()) name = w->metaObject()->className();
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    if (!text.isEmpty()) name += " \"" + text.left(40).toStdString() + "\"";
    return name;
}

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// A button's text as drawn: the mnemonic's "&" is not shown, and each line is measured alone.
int TextWidth(const QFontMetrics& fm, QString text) {
    // "&&" is a literal ampersand, so it is parked as char 0x1 while the single mnemonic "&"s are
    // removed, then put back. For example, "Save && &Exit" becomes "Save & Exit".
    text.replace("&&", QString(QChar(0x1)));
    text.remove('&');
    text.replace(QChar(0x1), "&");
    int widest = 0;
    // For multi-line text the width is that of the widest line, not of the whole string.
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Empty when the text fits the room the widget gives it, else what is missing.
std::string Cut(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return "";
        // A word-wrapped label grows downward, not sideways. It is short of room when the height
        // it needs at its current width exceeds its height.
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                return "needs " + std::to_string(needed) + " px of height, has " +
                       std::to_string(label->height());
            return "";
        }
        // A single-line label needs its size hint's full width.
        const int needed = label->sizeHint().width();
        if (needed > label->width())
            return "needs " + std::to_string(needed) + " px, has " + std::to_string(label->width());
        return "";
    }
    auto* button = qobject_cast<const QAbstractButton*>(w);
    if (button == nullptr || button->text().isEmpty()) return "";
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    // The style's contents rectangle is the room left after the check or radio indicator, or the
    // push button's bevel. Tool buttons and other QAbstractButtons are not measured.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(w)) contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(w)) contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton*>(w)) return "";
    const int room = button->style()->subElementRect(contents, &opt, button).width();
    int needed = TextWidth(button->fontMetrics(), button->text());
    // When the button has an icon, the icon's width plus 4 px is added to the text's width.
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    if (needed > room)
        return "needs " + std::to_string(needed) + " px, has " + std::to_string(room);
    return "";
}

// Controls whose parts are children of their own: they count as one.
bool IsWholeControl(const QWidget* w) {
    // These controls are collected as one unit and never recursed into. Their inner child widgets
    // are never checked for cuts or overlaps.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w);
}

bool HasVisibleChild(const QWidget* w) {
    const auto children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Child widgets that are windows of their own do not count as visible content.
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* c) { return c->isVisible() && !c->isWindow(); });
}

// The part of `w` that can be seen in the window: its rectangle cut by each parent's.
QRect SeenRect(const QWidget* w, const QWidget* window) {
    // The rectangle starts from `w` in window coordinates and is narrowed by each ancestor up to
    // the window, then by the window itself. An empty result means nothing of `w` shows.
    QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return seen & window->rect();
}

// The controls a user sees under `w`: whole controls, group boxes and widgets with nothing
// visible inside; a page that only holds others is looked into. A widget wholly outside the
// window (kept below a window's shorter height, say) is not seen.
void CollectControls(QWidget* w, const QWidget* window, std::vector<QWidget*>& out) {
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden widgets, separate windows and widgets that are wholly clipped are skipped, along
        // with everything under them.
        if (!c->isVisible() || c->isWindow() || SeenRect(c, window).isEmpty()) continue;
        // A group box is both collected and looked into. The ancestor test in LayoutFaults keeps
        // it from being reported as overlapping its own children.
        if (IsWholeControl(c) || qobject_cast<QGroupBox*>(c) || !HasVisibleChild(c))
            out.push_back(c);
        if (!IsWholeControl(c)) CollectControls(c, window, out);
    }
}

// Empty when the user can see the whole window: no larger than the part of its screen that
// windows may use, and lying on it (its buttons within reach).
std::string OffScreen(const QWidget& window) {
    const QScreen* screen = window.screen();
    // Only a top-level widget on a known screen is checked; for anything else the check is empty.
    if (!window.isWindow() || screen == nullptr) return "";
    const QRect room = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    // The size test comes first, so a window too large to fit gets that message rather than "off
    // its screen".
    if (frame.width() > room.width() || frame.height() > room.height())
        return "larger than its screen: " + Describe(&window) + " " + Text(frame) + " on " +
               Text(room);
    // The frame geometry includes the window manager's decorations, so the title bar must also lie
    // in the available area.
    if (!room.contains(frame))
        return "off its screen: " + Describe(&window) + " " + Text(frame) + " on " + Text(room);
    return "";
}

}  // namespace

std::vector<std::string> LayoutFaults(QWidget& window) {
    std::vector<std::string> faults;
    const std::string off = OffScreen(window);
    if (!off.empty()) faults.push_back(off);
    std::vector<QWidget*> controls;
    CollectControls(&window, &window, controls);
    for (const QWidget* c : controls) {
        const std::string cut = Cut(c);
        if (!cut.empty()) faults.push_back("cut: " + Describe(c) + " " + cut);
        // The control's full, unclipped rectangle in window coordinates.
        const QRect whole(c->mapTo(&window, QPoint(0, 0)), c->size());
        // Only labels and buttons whose text already fits are tested for clipping. Each control
        // gives at most one "cut" fault.
        if (!cut.empty() ||
            !(qobject_cast<const QLabel*>(c) || qobject_cast<const QAbstractButton*>(c)))
            continue;
        if (SeenRect(c, &window) != whole)
            faults.push_back("cut: " + Describe(c) + " lies partly outside its window or parent (" +
                             Text(whole) + ", seen " + Text(SeenRect(c, &window)) + ")");
    }
    // Each unordered pair of controls is compared once, with i < j.
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            // A control and its own ancestor always intersect, so such pairs are not overlaps.
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect both = SeenRect(a, &window) & SeenRect(b, &window);
            if (!both.isEmpty())
                faults.push_back("overlap: " + Describe(a) + " (" + Text(SeenRect(a, &window)) +
                                 ") and " + Describe(b) + " (" + Text(SeenRect(b, &window)) + ")");
        }
    }
    return faults;
}

void SaveAndCheck(QWidget& window, const char* name) {
    // The folder comes from the compile-time KB_UI_BINARY_DIR. mkpath creates it, with any missing
    // parents, on the first call.
    const QString folder = QString(KB_UI_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    window.show();
    // Processing events lets show's layout and resize events run, so the grab and the geometry
    // checks see the final layout.
    QCoreApplication::processEvents();
    const QPixmap shot = window.grab();
    // A grab 100 px wide or less is treated as a window that did not render.
    EXPECT_GT(shot.width(), 100) << name;
    EXPECT_TRUE(shot.save(folder + "/" + name + ".png")) << name;
    for (const std::string& fault : LayoutFaults(window)) ADD_FAILURE() << name << ": " << fault;
}

}  // namespace kb::testing
