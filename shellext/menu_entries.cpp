/*
 * Writes and removes the file-manager entries that run the launcher on the selection: a Dolphin
 * service menu, a Nautilus script and a Nemo action, all under the user's XDG data folder. Every
 * file carries a marker line. A file of the same name without the marker is left untouched on
 * install and never deleted on removal. The launcher path is escaped for each format, and files
 * are replaced whole through a temporary file.
 */
#include "shellext/menu_entries.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/durable_files.h"

namespace kb::shellext {

namespace {

// The marker starts with "#", so it is a comment line in all three formats. Its presence is what
// makes a file count as ours.
constexpr char kMarker[] =
    "# Kestrelbinder's \"Split\" entry, written when its shell extension was registered.";
constexpr char kHelpText[] = "Splits the selection using Tarnwolde's Kestrelbinder";

// A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask. HOME, or failing that
// the password entry, then gives ~/.local/share. With neither, the result is "/.local/share".
std::string DataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.local/share";
}

// An argument of an Exec line, quoted as the desktop entry format asks, then escaped as a
// string value of that format ("\" doubled, "%" doubled for the field codes).
std::string ExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        // First pass: inside double quotes the desktop entry format reserves ", `, $ and \, so
        // each gets a backslash. For example, a"b becomes "a\"b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    // Second pass: the whole quoted argument is escaped as a string value, so the backslash added
    // above is doubled as well. "a\"b" ends up as "a\\"b", and a % becomes %%.
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}

std::string ShellArgument(const std::string& path) {
    std::string out = "'";
    // In sh, single quotes keep everything literal. A single quote itself is closed, escaped and
    // reopened, so it's becomes 'it'\''s'.
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// %F after "--" hands each selected item to the launcher as its own argument.
std::string DolphinEntry(const std::string& launcher) {
    return std::string(kMarker) +
           "\n[Desktop Entry]\nType=Service\nServiceTypes=KonqPopupMenu/Plugin\n"
           "MimeType=all/all;\nActions=split;\nX-KDE-Priority=TopLevel\n\n"
           "[Desktop Action split]\nName=Split\nIcon=kestrelbinder\nExec=" +
           ExecArgument(launcher) + " -- %F\n";
}

// "$@" passes each argument the script is given on as one argument, after "--".
std::string NautilusScript(const std::string& launcher) {
    return "#!/bin/sh\n" + std::string(kMarker) + "\nexec " + ShellArgument(launcher) +
           " -- \"$@\"\n";
}

std::string NemoAction(const std::string& launcher) {
    return std::string(kMarker) + "\n[Nemo Action]\nName=Split\nComment=" + kHelpText +
           "\nIcon-Name=kestrelbinder\nExec=" + ExecArgument(launcher) +
           " -- %F\nSelection=notnone\nExtensions=any;\nQuote=double\n";
}

// Creates each prefix that ends before a slash, then the whole path, treating existing folders as
// success. For "/a/b" it runs mkdir "/a", then "/a/b". Starting at 1 skips the empty prefix before
// the root slash.
bool MakeFolders(const std::string& folder) {
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        if (mkdir(folder.substr(0, pos).c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// 0: missing; 1: ours; -1: someone else's (or unreadable).
int Ownership(const std::string& path) {
    // O_NONBLOCK keeps the open call from waiting when a FIFO sits at that name.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    std::string text;
    char buf[4096];
    ssize_t n;
    // Reading stops once about 64 KiB have been gathered (at most one more buffer), so a marker
    // beyond that is not seen. A read error also ends the loop, and the file then counts as
    // someone else's unless the marker was already read.
    while (text.size() < 65536 && (n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text.find(kMarker) != std::string::npos ? 1 : -1;
}

bool WriteEntry(const std::string& path, const std::string& text, mode_t mode) {
    const int owner = Ownership(path);
    // Leaving the user's file in place counts as success; a missing file or one of ours is
    // written.
    if (owner < 0) return true;  // the user's own file of that name stays
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeFolders(folder)) return false;
    // The writer reports success only when a single write put out every byte.
    return platform::ReplaceFileWhole(path, ".tmp", mode, [&](int fd, const std::string&) {
        return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    });
}

// One entry file: where it lives under the data folder, what it holds for a launcher and the
// permissions it gets (Dolphin runs only executable service menus).
struct MenuEntry {
    const char* relativePath;
    std::string (*text)(const std::string& launcher);
    mode_t mode;
};

// Each relative path starts with a slash because it is appended straight to DataHome().
const MenuEntry kEntries[] = {
    {"/kio/servicemenus/kestrelbinder-split.desktop", DolphinEntry, 0755},
    {"/nautilus/scripts/Split", NautilusScript, 0755},
    {"/nemo/actions/kestrelbinder-split.nemo_action", NemoAction, 0644},
};

}  // namespace

// Builds the same paths that InstallMenuEntries writes, so removal looks at exactly those files.
std::vector<std::string> MenuEntryFiles() {
    const std::string data = DataHome();
    std::vector<std::string> files;
    for (const MenuEntry& entry : kEntries) files.push_back(data + entry.relativePath);
    return files;
}

bool InstallMenuEntries(const std::string& launcher) {
    // A CR or LF in the launcher path would start a new line in every entry, so such a path is
    // refused before anything is written.
    if (launcher.find_first_of("\r\n") != std::string::npos) return false;
    const std::string data = DataHome();
    bool ok = true;
    for (const MenuEntry& entry : kEntries)
        ok = WriteEntry(data + entry.relativePath, entry.text(launcher), entry.mode) && ok;
    return ok;
}

bool RemoveMenuEntries() {
    bool ok = true;
    for (const std::string& file : MenuEntryFiles())
        if (Ownership(file) == 1 && unlink(file.c_str()) != 0 && errno != ENOENT) ok = false;
    return ok;
}

}  // namespace kb::shellext
