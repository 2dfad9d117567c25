/*
 * Gives any widget a help topic number, kept as a dynamic property, and installs one shared event
 * filter on it. The filter opens that topic on F1, or through a one-item "What's This?" menu on a
 * right click, or on the context-menu request for text boxes. target names the control whose menu
 * is open, and only while OpenMenu runs. When a chooser is set, it decides whether the item was
 * picked, and the menu is never shown.
 */
#include "app/ui/common/whats_this.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "app/ui/common/help.h"

namespace kb {

namespace {

constexpr const char* kTopicProperty = "whatsThisTopic";

// A QPointer, so a control destroyed while its menu is open reads as null.
QPointer<QWidget> target;
WhatsThisMenuChooser chooser;

void mnuWhatsThisHelp_Click() {
    if (target) ShowHelpTopic(WhatsThisTopic(target));
}

// One filter serves every control that has a topic.
class WhatsThisFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = qobject_cast<QWidget*>(watched);
        // Topic 0 means the control has none, and its events pass on untouched.
        if (control == nullptr || WhatsThisTopic(control) == 0) return false;
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            ShowHelpTopic(WhatsThisTopic(control));
            return true;
        }
        // A text box opens its edit menu on the context-menu request, which comes with the
        // press and keeps the release from it; the help menu takes the edit menu's place.
        if (qobject_cast<QLineEdit*>(control) != nullptr) {
            // Other events of a text box pass on, so typing and mouse use are unaffected.
            if (event->type() != QEvent::ContextMenu) return false;
            OpenMenu(control, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        // Reacts to the release rather than the press, and eats it so the control does not act on
        // it too.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            OpenMenu(control, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        return false;
    }

private:
    static void OpenMenu(QWidget* control, QPoint at) {
        target = control;
        QMenu menu(control);
        menu.setObjectName("mnuWhatsThis");
        QAction* help = menu.addAction("What's This?");
        help->setObjectName("mnuWhatsThisHelp");
        // A chooser returns whether the help item counts as picked; without one, the menu runs
        // modally at `at`.
        const bool chosen = chooser ? chooser(menu) : menu.exec(at) == help;
        if (chosen) mnuWhatsThisHelp_Click();
        // Cleared afterwards, so WhatsThisTarget is non-null only while a menu is open.
        target = nullptr;
    }
};

WhatsThisFilter& Filter() {
    // Made on the heap and never deleted, so it outlives every control it is installed on.
    static WhatsThisFilter* filter = new WhatsThisFilter;
    return *filter;
}

}  // namespace

void SetWhatsThisTopic(QWidget* control, int topic) {
    // Setting a topic again replaces the stored number.
    control->setProperty(kTopicProperty, topic);
    control->installEventFilter(&Filter());
}

int WhatsThisTopic(const QWidget* control) {
    // A null control, or one without the property, gives 0, because an invalid QVariant converts
    // to 0.
    return control == nullptr ? 0 : control->property(kTopicProperty).toInt();
}

QWidget* WhatsThisTarget() { return target.data(); }

void SetWhatsThisMenuChooser(WhatsThisMenuChooser c) { chooser = std::move(c); }

}  // namespace kb
