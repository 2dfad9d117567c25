/*
 * Picks the folder where unfinished tasks are saved and lists the folders where they may be found.
 * The program's own "Unfinished Tasks" folder is used when it can be written, or when the program
 * folder that would hold it can be written. Otherwise a per-user folder under UserDataFolder is
 * made and used. TaskFolders always lists the program's folder first and adds the user's only when
 * the two paths differ.
 */
#include "app/core/task_folder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_folder.h"

namespace kb {

namespace {

constexpr char kTasks[] = "Unfinished Tasks";

// A lone "/" is kept so the root stays a path; "/a//" becomes "/a".
std::string WithoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string Join(const std::string& folder, const std::string& name) {
    // Avoids "//name" under the root; an empty folder also gives a rooted path, "" and "x" giving
    // "/x".
    return (folder == "/" ? "" : folder) + "/" + name;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ProgramTasksFolder() { return Join(platform::ProgramFolder(), kTasks); }

std::string UserTasksFolder() { return Join(UserDataFolder(), kTasks); }

}  // namespace

std::string UserDataFolder() {
    // The XDG base directory rules ignore a relative value.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return Join(WithoutTrailingSlash(data), "Kestrelbinder");
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return Join(WithoutTrailingSlash(home), ".local/share/Kestrelbinder");
}

bool FolderWritable(const std::string& folder) {
    // Search permission (X_OK) is needed besides W_OK, since a file can only be made inside a
    // folder that can also be searched.
    return IsFolder(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool MakeFolders(const std::string& folder) {
    // Makes every prefix that ends before a '/' and then the whole path: "/a/b" tries "/a", then
    // "/a/b". Starting at 1 skips the root, and an existing part (EEXIST) is passed over.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        const std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also comes from a plain file of that name, so the result is checked as a folder.
    return IsFolder(folder);
}

std::string UnfinishedTasksFolder() {
    const std::string own = ProgramTasksFolder();
    // A missing task folder is made by the first save, so the program folder must take it.
    const bool usable =
        IsFolder(own) ? FolderWritable(own) : FolderWritable(platform::ProgramFolder());
    if (usable) return own;
    const std::string user = UserTasksFolder();
    // The result is not checked: the user path is returned whether or not it could be made.
    MakeFolders(user);
    return user;
}

std::vector<std::string> TaskFolders() {
    std::vector<std::string> folders{ProgramTasksFolder()};
    const std::string user = UserTasksFolder();
    if (user != folders.front()) folders.push_back(user);
    return folders;
}

}  // namespace kb
