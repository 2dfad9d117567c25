/*
 * Turns a SplitEnd into the single sentence the front page shows, with one wording per Kind. The
 * helpers quote names, trim the folder's trailing slashes and phrase the range of pieces written.
 */
#include "app/ui/splitter/split_end.h"

namespace kb {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The folder as the user knows it: without the trailing "/" the engine keeps, the root apart.
std::string FolderName(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // "/data//" becomes "/data", while "/" stays "/" because the size test stops at one character.
    return folder;
}

// "7 pieces", "1 piece", "pieces 2 to 4 of 7", "piece 3 of 7".
std::string PiecesWritten(const SplitEnd& e) {
    const std::string of = " of " + std::to_string(e.total);
    // first=1, last=7, total=7 gives "7 pieces"; first=3, last=3 gives "piece 3 of 7"; first=2,
    // last=4 gives "pieces 2 to 4 of 7".
    if (e.first == 1 && e.last == e.total)
        return std::to_string(e.total) + (e.total == 1 ? " piece" : " pieces");
    if (e.first == e.last) return "piece " + std::to_string(e.first) + of;
    return "pieces " + std::to_string(e.first) + " to " + std::to_string(e.last) + of;
}

}  // namespace

std::string SplitEndLine(const SplitEnd& e) {
    using K = SplitEnd::Kind;
    switch (e.kind) {
    case K::Completed:
        return "The split is done: " + PiecesWritten(e) + " in " + Quoted(FolderName(e.folder)) +
               ".";
    case K::SavedAsTask:
        return "The split was stopped and saved as the unfinished task " + Quoted(e.task) + ".";
    case K::Stopped: return "The split was stopped without saving its progress.";
    case K::BackToTask:
        return "The split was stopped: the unfinished task " + Quoted(e.task) +
               " is kept as it was, to be resumed later.";
    case K::NotSplit:
        return "The split did not complete: the message shown before this one says why.";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

}  // namespace kb
