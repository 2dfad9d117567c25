// Preparing a piece's file in one run of ActiveSplitter::Split: its disk, the names of the
// pieces still to come, and the file itself, made anew or, for a resumed task, taken up
// (split_run.cpp: the piece loop and the writing).

#include <filesystem>
#include <optional>
#include <utility>

#include "app/core/active_splitter.h"
#include "app/core/big_file.h"
#include "app/core/own_file.h"
#include "app/core/prompter.h"
#include "app/core/refusal.h"
#include "app/core/split_run.h"
#include "app/core/system_queries.h"

namespace kb {

// Everything before the piece's first byte: the source in place, the disk in the drive, the
// names looked at, and the piece's file open (created, or the task's piece taken up). False
// when the run ends here.
bool SplitRun::PreparePiece(const std::string& path, bool continuing) {
    SetPosBF(kSourceSlot, DataOffsetOf(piece_));
    if (!continuing) sourcePos_ = DataOffsetOf(piece_);
    if (s_.SpanDisks && !WaitForDisk()) return StopBeforePiece();
    if (!namesChecked_ && !MayUsePieceNames()) return false;
    if (ReplacesSource(path)) return false;
    if (!CreatePiece(path, continuing)) return false;
    // Only now, with the question about the pieces still to come answered, may the piece
    // the task had begun be cut back to the saved position.
    return !continuing || TakeUpTaskPiece(path);
}

// Asks for the piece's disk; a piece that starts afresh also waits until the disk in the
// drive has room for all of it. False when the user cancels.
bool SplitRun::WaitForDisk() {
    const bool ask = !(s_.DontAskForFirstDisk && piece_ == s_.FragFirst);
    const bool fresh = bytesLeft_ == 0;
    for (;;) {
        if (ask && ev()) {
            // What the user agreed to replace stood on the disk in the drive: another may be
            // put in now.
            agreed_.clear();
            int32_t disk = piece_;
            ev()->RequireNextDisk(disk, cancel_, saveStateFile_);
        }
        if (!fresh) return !cancel_;
        const int64_t need = piece_ == 1 ? s_.FragmentSizeAtStart() : s_.FragmentSize();
        if (!cancel_ && GetFreeDiskSpace(s_.DestinationFolder()) < need) {
            // Nobody listening means nobody can change the disk.
            if (ev()) ev()->NotEnoughDiskSpace(cancel_, saveStateFile_);
            else cancel_ = true;
        }
        if (cancel_) return false;
        if (GetFreeDiskSpace(s_.DestinationFolder()) >= need) return true;
    }
}

// A piece still to come is made anew. What stands under its name is replaced only under a
// name the user agreed to (or as the piece this run made there itself); about any other, a
// file come since or one on a later disk, the same question is asked first. False when the
// answer is No. What is replaced loses its name only: whatever that name stands for by now, a
// hard link to a file of the user's say, is never written through. A folder stays, and the
// piece then cannot be created.
bool SplitRun::OpenNewPiece(const std::string& path) {
    std::error_code ec;
    if (platform::bigfileOpen(path, kPieceSlot, "wbx") == 0) {
        const auto type = std::filesystem::symlink_status(path, ec).type();
        FileIdentity there;
        const bool ours = made_ && platform::fileIdentity(path, there) && made_->SameFile(there);
        if (!ours) {
            std::optional<PieceNames> agreed = s_.ConfirmReplacingPieces(piece_, piece_, agreed_);
            if (!agreed) return false;
            agreed_ = std::move(*agreed);
        }
        const bool mayGo = ours || agreed_.contains(path);
        if (mayGo && !ec && type != std::filesystem::file_type::directory)
            std::filesystem::remove(path, ec);
        OpenBF(path, kPieceSlot, "wbx");
    }
    FileIdentity created;
    made_.reset();
    if (platform::bigfileIdentity(kPieceSlot, created)) made_ = created;
    return true;
}

// The piece the task had begun, reopened by its name to be continued: only the file the task's
// check examined, with no other name, cut back to the saved position. Otherwise the run stops
// after a box, before anything is written, and the task stays as it was.
bool SplitRun::TakeUpTaskPiece(const std::string& path) {
    // With disks the piece could be examined only now, with its disk in the drive: a file of
    // that name on another disk is not the task's to add to or cut back.
    if (s_.SpanDisks) {
        FileIdentity checked;
        const Refusal why = s_.PieceInProgressChanged(piece_, bytesLeft_, crc_, checked);
        if (why.Refuses()) {
            platform::bigfileClose(kPieceSlot);
            why.Show();
            pieceOpen_ = pieceUnfinished_ = taskPieceOpened_ = false;
            CloseSource();
            result_ = 1;
            return false;
        }
        taskPieceId_ = checked;
    }
    if (TakeUpCheckedFile(kPieceSlot, path, taskPieceId_, taskPieceLength_, true)) {
        FileIdentity continued;
        if (platform::bigfileIdentity(kPieceSlot, continued)) taskPieceId_ = made_ = continued;
        return true;
    }
    pieceOpen_ = pieceUnfinished_ = taskPieceOpened_ = false;  // its slot is closed
    CloseSource();
    result_ = 1;
    return false;
}

// A piece named like the source (a piece of an earlier series split again into its folder)
// would empty the source when it is created.
bool SplitRun::ReplacesSource(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::equivalent(path, s_.BigFile(), ec)) return false;
    CloseSource();
    MsgBox("Unable to split " + s_.BigFile() + ": the fragment " + path +
               " would replace it. Please choose another destination folder or naming template.",
           mb::OKOnly | mb::Critical, "Unable to split");
    result_ = 1;
    return true;
}

// Once, before the first piece a split writes (with disks, once that piece's disk is in): no
// piece may take the source's name, and what already stands under the names of the pieces to
// be created (for a resumed split, those after the piece it continues) is replaced only after
// a Yes, asked for names the caller has not already had agreed.
bool SplitRun::MayUsePieceNames() {
    namesChecked_ = true;
    for (int32_t i = firstNew_; i <= s_.FragLast; ++i)
        if (ReplacesSource(PiecePath(i))) return false;
    std::optional<PieceNames> agreed = s_.ConfirmReplacingPieces(firstNew_, s_.FragLast, agreed_);
    if (agreed) {
        agreed_ = std::move(*agreed);
        return true;
    }
    CloseSource();
    result_ = 1;
    return false;
}

}  // namespace kb
