/*
 * Shows HTML help pages from the Help folder inside the program folder in one shared window,
 * created on first use. ShowHelpTopic and ShowHelpContents turn a request into a page file name
 * and pass it to Show, which loads that page or, when the file is absent, writes a notice naming
 * the path it looked for. HelpWindow and HelpDocument give access to that window and its text
 * browser, returning null while none exists.
 */
#include "app/ui/common/help.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "app/core/debug_log.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/widgets.h"
#include "platform/program_folder.h"

namespace kb {

namespace {

// The guarded pointer turns null when the window is deleted on close, so the next request builds a
// fresh one.
QPointer<QMainWindow>& Window() {
    static QPointer<QMainWindow> window;
    return window;
}

// A window of its own with the topic as its document: screen readers then read the topic as a
// document in a window, which they let the user move through line by line.
QTextBrowser& EnsureWindow() {
    QPointer<QMainWindow>& w = Window();
    if (w.isNull()) {
        w = new QMainWindow;
        w->setObjectName("HelpWindow");
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle("Kestrelbinder Help");
        w->setWindowIcon(icons::Icon(icons::Kind::App));
        auto* document = Named<QTextBrowser>(w.data(), "HelpDocument");
        document->setAccessibleName("Help topic");
        document->setOpenExternalLinks(true);
        // Relative links and images inside the pages resolve against the Help folder.
        document->setSearchPaths({QString::fromStdString(HelpFolder())});
        document->document()->setDocumentMargin(14);
        w->setCentralWidget(document);
        new QShortcut(QKeySequence(Qt::Key_Escape), w, w.data(), &QWidget::close);
        w->resize(560, 480);
        FitToScreen(*w);
    }
    // The central widget is always the text browser set above, which is what makes this cast hold.
    return *static_cast<QTextBrowser*>(w->centralWidget());
}

void Show(const std::string& page, const std::string& what) {
    QTextBrowser& w = EnsureWindow();
    const QString path = QString::fromStdString(HelpFolder() + "/" + page);
    // Checking for the file first lets a missing page show an explanation instead of an empty
    // window.
    if (QFileInfo(path).isFile()) {
        w.setSource(QUrl::fromLocalFile(path));
    } else {
        DebugLog("Help page missing: " + path.toStdString());
        w.setHtml("<h2>Help not available</h2><p>The help page for " +
                  QString::fromStdString(what).toHtmlEscaped() +
                  " is not installed.</p><p>It was looked for at <code>" + path.toHtmlEscaped() +
                  "</code>. Reinstalling Kestrelbinder puts the help pages back.</p>");
    }
    // The browser's top-level window is the help window; raising and activating it brings an
    // already open window to the front.
    QWidget* window = w.window();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

std::string HelpFolder() {
    const std::string folder = platform::ProgramFolder();
    // A program folder at the root gives "/Help" rather than "//Help".
    return (folder == "/" ? "" : folder) + "/Help";
}

QWidget* HelpWindow() { return Window().data(); }

QTextBrowser* HelpDocument() {
    QMainWindow* w = Window().data();
    return w == nullptr ? nullptr : static_cast<QTextBrowser*>(w->centralWidget());
}

void ShowHelpTopic(int topic) {
    Show(std::to_string(topic) + ".html", "topic " + std::to_string(topic));
}

void ShowHelpContents() { Show("index.html", "the contents"); }

}  // namespace kb
