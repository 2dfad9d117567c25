/*
 * Shows a folder and its surroundings as one list: the chain of folders from the root down to the
 * current path, each indented one step further, then the current path's subfolders sorted by name.
 * A double click or Enter opens a row's folder, making it the path and rebuilding the list.
 * Refresh rebuilds it when the list is shown and when its window becomes active again, keeping the
 * chosen row and the scroll position. The moving_ flag is set while rows are rebuilt or selected
 * from code, so ChosenChanged is only emitted for selection changes the user makes or when Open
 * emits it itself.
 */
#include "app/ui/common/folder_list.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/ui/common/place_icons.h"

namespace kb {

namespace fs = std::filesystem;

namespace {

// Each row stores its folder's full path under this role; the shown text holds only indentation
// and the last name.
constexpr int kFolderRole = Qt::UserRole;

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setIconSize(QSize(16, 16));
    // Not itemActivated: under styles that activate on a single click, a double click would
    // open the folder on its first click and the row below it on the second.
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::Open);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!moving_) emit ChosenChanged();
    });
}

void FolderList::Open(QListWidgetItem* item) {
    if (!item) return;
    const std::string target = item->data(kFolderRole).toString().toStdString();
    // The current folder's own row is already open, so opening it changes nothing and emits
    // nothing.
    if (target == path_) return;
    SetPath(target);
    emit PathChanged();
    emit ChosenChanged();
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Open(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FolderList::showEvent(QShowEvent* event) {
    Refresh();
    QListWidget::showEvent(event);
}

// Coming back to the window from a file manager counts as showing the list again.
void FolderList::changeEvent(QEvent* event) {
    // Only gaining activation while the list is visible rebuilds it; losing activation does not.
    if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow()) Refresh();
    QListWidget::changeEvent(event);
}

std::string FolderList::Chosen() const {
    const QListWidgetItem* row = currentItem();
    // A current row that is not selected does not count, so the choice falls back to the list's
    // own path.
    return row && row->isSelected() ? row->data(kFolderRole).toString().toStdString() : path_;
}

void FolderList::SetPath(const std::string& path) {
    path_ = path;
    List(path);
}

void FolderList::Refresh() {
    const std::string chosen = Chosen();
    // Both are read before List clears the rows; the scroll value is restored last so that it
    // replaces the scrolling SelectListed's scrollToItem does.
    const int scrolled = verticalScrollBar()->value();
    List(path_);
    SelectListed(chosen);
    verticalScrollBar()->setValue(scrolled);
}

void FolderList::Select(const std::string& folder) {
    // A folder not yet listed may have been created since the last listing, so the list is read
    // again once; if it is still absent, the selection stays as Refresh left it.
    if (folder.empty() || SelectListed(folder)) return;
    Refresh();
    SelectListed(folder);
}

bool FolderList::SelectListed(const std::string& folder) {
    const QString wanted = QString::fromStdString(folder);
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(kFolderRole).toString() == wanted) {
            // moving_ returns to its previous value when this scope ends, even on the early return
            // below.
            const QScopedValueRollback quiet(moving_, true);
            setCurrentRow(i);
            scrollToItem(item(i));
            return true;
        }
    return false;
}

void FolderList::List(const std::string& path) {
    const QScopedValueRollback quiet(moving_, true);
    clear();
    if (path.empty()) return;
    const QString indentStep = "    ";
    QString indent;
    // The indentation is for the eye; a screen reader hears the folder's name alone.
    auto add = [this, &indent](icons::Place icon, const std::string& name,
                               const std::string& folder) {
        const QString shown = QString::fromStdString(name);
        auto* row = new QListWidgetItem(icons::PlaceIcon(icon), indent + shown, this);
        row->setData(kFolderRole, QString::fromStdString(folder));
        row->setData(Qt::AccessibleTextRole, shown);
    };
    // The chain from the root down to the folder.
    std::vector<std::string> chain{"/"};
    // Each slash after the first character ends a parent: "/a/b" gives "/" and "/a", and the check
    // below adds "/a/b" itself.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') chain.push_back(path.substr(0, i));
    if (path != "/" && chain.back() != path) chain.push_back(path);
    for (const std::string& folder : chain) {
        add(icons::Place::OpenFolder, folder == "/" ? "/" : fs::path(folder).filename().string(),
            folder);
        indent += indentStep;
    }
    // Selects the path's own row before its children are added below it.
    setCurrentRow(count() - 1);
    std::vector<std::string> children;
    std::error_code ec;
    // A listing error ends the loop, so an unreadable folder shows only its chain; an entry whose
    // kind cannot be read is skipped.
    for (fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (it->is_directory(kindError)) children.push_back(it->path().filename().string());
    }
    std::sort(children.begin(), children.end());
    // Keeps a child of the root as "/name" instead of "//name".
    const std::string base = path == "/" ? "" : path;
    for (const std::string& name : children) add(icons::Place::Folder, name, base + "/" + name);
}

}  // namespace kb
