/*
 * Keeps the splitter's selection of single files and folders, and builds the texts the selection
 * view shows: a summary of the whole selection and details for one file or folder row. File
 * lengths are read from disk each time they are shown. Folder file counts and sizes are stored per
 * folder key. FolderSizesStale marks the folder totals as out of date.
 */
#include "app/ui/splitter/split_selection.h"

#include <sys/stat.h>

#include "app/core/text.h"

namespace kb {

namespace {
constexpr char kCr = '\r';
}  // namespace

// Adds a trailing slash unless IsFolderKey already accepts the path, e.g. "/data/music" becomes
// "/data/music/".
std::string SplitSelection::FolderKey(const std::string& path) {
    return IsFolderKey(path) ? path : path + "/";
}

std::optional<int64_t> SplitSelection::LengthOf(const std::string& path) {
    struct stat st {};
    // Folders and other non-regular entries give no length, the same as a path that stat cannot
    // read.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

std::string SplitSelection::SummaryText(int rows, bool& showCalcFolderSizes) const {
    showCalcFolderSizes = false;
    if (rows == 0) return "Nothing selected.";
    int64_t sum = 0;
    // A file gone since it was added counts as empty rather than stopping the summary.
    for (const std::string& path : SplitFiles) sum += LengthOf(path).value_or(0);
    std::string text = std::to_string(SplitFiles.count()) + " individual file(s) totalling " +
                       FormatByteSize(sum) + kCr;
    const std::string folders = std::to_string(SplitFolders.Count());
    // Folder totals are shown only while they are not stale; otherwise the caller is told to offer
    // the size calculation.
    if (SplitFolders.Count() > 0 && !FolderSizesStale) {
        text += std::to_string(FolderFilesTotal) + " file(s) in " + folders +
                " folder(s), totalling " + FormatByteSize(FolderBytesTotal) + kCr + kCr +
                "Total size of selection: " + FormatByteSize(FolderBytesTotal + sum);
    } else if (SplitFolders.Count() > 0) {
        text += "and " + folders + " folder(s) selected.";
        showCalcFolderSizes = true;
    }
    return text;
}

std::string SplitSelection::FileDetails(const std::string& key, const std::string& text) const {
    const std::string path = SplitFiles.Item(key, true);
    // Cuts the shown name off the end of the path: "/a/b/x.txt" with text "x.txt" gives "/a/b/"; a
    // text longer than the path gives an empty folder.
    const std::string folder = path.substr(0, path.size() - std::min(path.size(), text.size()));
    return text + kCr + FormatByteSize(LengthOf(path).value_or(0)) + kCr + "Located in: " + folder;
}

std::string SplitSelection::FolderDetails(const std::string& key, const std::string& text,
                                          bool& showCalcSize) const {
    std::string details = text + kCr + "File folder";
    showCalcSize = !FolderSizes.Has(key);
    if (!showCalcSize)
        details += kCr + std::string("Contains ") + std::to_string(FolderFileCounts.Item(key)) +
                   " files totalling " + FormatByteSize(FolderSizes.Item(key));
    return details;
}

void SplitSelection::StoreFolderMeasure(const std::string& key, int64_t files, int64_t bytes) {
    // Removing first means a new measure replaces the old one.
    if (FolderSizes.Has(key)) FolderSizes.Remove(key);
    if (FolderFileCounts.Has(key)) FolderFileCounts.Remove(key);
    FolderFileCounts.Add(files, key);
    FolderSizes.Add(bytes, key);
}

void SplitSelection::RemoveFolder(const std::string& key) {
    SplitFolders.Remove(key);
    // The two measures are stored together, so the size entry stands for both.
    if (FolderSizes.Has(key)) {
        FolderSizes.Remove(key);
        FolderFileCounts.Remove(key);
    }
    FolderSizesStale = true;
}

void SplitSelection::Clear() {
    SplitFiles.Clear();
    SplitFolders.Clear();
    FolderFileCounts.Clear();
    FolderSizes.Clear();
    FolderSizesStale = true;
}

}  // namespace kb
