/*
 * Keeps one process-wide registry of temporary files, each under a caller's key, as key/path pairs
 * in the order they were added. CreateTempFile makes a new file in the temp folder and registers
 * it. MarkTempFile registers a file that already exists. UnmarkTempFile forgets a file without
 * deleting it, so the file outlives the run. RemoveTempFile and RemoveAllTempFiles delete. A key
 * holds at most one path, because each registration first removes the key's earlier entry.
 */
#include "app/core/temp_manager.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "app/core/debug_log.h"
#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/prompter.h"
#include "platform/temp_names.h"

namespace kb {

namespace {

// Deletes a file; one that is already gone counts as deleted.
bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// Every warning is a single OK box titled "Warning".
void Warn(const std::string& text) { MsgBox(text, mb::OKOnly | mb::Exclamation, "Warning"); }

}  // namespace

// True only when the file name starts with prefix (rfind at 0 tests the start alone) and the
// folder part equals GetTempDir().
bool IsTempFileName(const std::string& path, const std::string& prefix) {
    const std::string name = StripFolder(path);
    if (name.rfind(prefix, 0) != 0) return false;
    // The folder part keeps its trailing separator, which RemoveTrailingBackslash is then given to
    // handle.
    std::string folder = path.substr(0, path.size() - name.size());
    return RemoveTrailingBackslash(folder, true) == GetTempDir();
}

TempManager& TempManager::Instance() {
    static TempManager instance;
    return instance;
}

std::vector<TempManager::Entry>::iterator TempManager::Find(const std::string& key) {
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->first == key) return it;
    return files_.end();
}

std::string TempManager::PathOrEmpty(const std::string& key) const {
    for (const auto& e : files_)
        if (e.first == key) return e.second;
    return "";
}

std::string TempManager::CreateTempFile(const std::string& key, const std::string& prefix) {
    const std::string dir = GetTempDir();
    const std::string path = platform::CreateTempFileName(dir, prefix);
    // An empty path means the create failed; errno is read before any other call can change it.
    if (path.empty()) {
        const std::string why = std::strerror(errno);
        throw KbError(err::PathFileAccess, "CreateTempFile",
                      "Unable to create a temporary file in " + dir + ": " + why);
    }
    // The key's old file is deleted only after the new one exists, so a failed create leaves the
    // old entry and file untouched.
    RemoveTempFile(key, true);
    files_.emplace_back(key, path);
    DebugLog("Temp file created: " + path);
    return path;
}

void TempManager::RemoveTempFile(const std::string& key, bool silent) {
    if (!silent) DebugLog("Removing temp file " + PathOrEmpty(key) + " if it exists");
    bool ok = false;
    if (auto it = Find(key); it != files_.end()) {
        const std::string path = it->second;
        // The path is copied before the erase, since the erase invalidates it.
        files_.erase(it);  // forgotten even when the file cannot be deleted
        ok = DeleteFile(path);
    }
    // ok also stays false for a key that is not registered, so a non-silent removal of an unknown
    // key warns as well.
    if (!ok && !silent)
        Warn(
            "There was a problem removing a temporary file. This is non-fatal and probably "
            "nothing to worry about.");
}

void TempManager::UnmarkTempFile(const std::string& key) {
    DebugLog("Unmarking " + PathOrEmpty(key) + " as temporary");
    auto it = Find(key);
    // Unmarking an unknown key warns and changes nothing.
    if (it == files_.end()) {
        Warn(
            "There was a problem unmarking a file as being temporary. This is non-fatal but if "
            "you have saved an unfinished task it could cause problems restoring this task.");
        return;
    }
    files_.erase(it);
}

void TempManager::MarkTempFile(const std::string& key, const std::string& path) {
    DebugLog("Marking " + path + " as temporary");
    // With the same key and the same path, the entry is dropped here so that the RemoveTempFile
    // below cannot delete the very file being marked. A different path under the key is still
    // deleted by that call.
    if (auto it = Find(key); it != files_.end() && it->second == path)
        files_.erase(it);  // taking over the file already registered: forget it, never delete it
    RemoveTempFile(key, true);
    files_.emplace_back(key, path);
}

void TempManager::RemoveAllTempFiles() {
    DebugLog("Removing all temporary files");
    while (!files_.empty()) {
        // Files are deleted from the front; the first failure stops the loop and leaves that file
        // and all later ones registered.
        if (!DeleteFile(files_.front().second)) {
            Warn(
                "A problem occurred while cleaning up temporary files. This is non-fatal but if "
                "it alarms you, you could always run the disk cleanup wizard (Windows 98 and "
                "later) or remove the contents of the TEMP directory manually.");
            return;
        }
        files_.erase(files_.begin());
    }
}

std::string TempManager::GetTempFilePath(const std::string& key) const {
    for (const auto& e : files_)
        if (e.first == key) return e.second;
    // Unlike PathOrEmpty, an unknown key raises InvalidArgument rather than giving "".
    throw KbError(err::InvalidArgument, "TempManager");
}

}  // namespace kb
