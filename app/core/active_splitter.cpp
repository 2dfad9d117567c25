/*
 * Sizes and names the pieces of a split and settles the settings that Split depends on. Every
 * count and offset comes from two stored sizes, fragmentSize_ and fragmentSizeAtStart_, less the
 * piece record and first-piece header of the own format; CountPieces, PieceDataOffset and
 * PieceDataSize turn them into piece counts and source positions. The size setters clamp to the
 * supported limits and keep the first size equal to the other unless the different-first-size flag
 * is on, and SetFragsNeeded searches for a size only through those setters. Files already standing
 * under piece names are confirmed in one box, whose answer adds to the names agreed before.
 */
#include "app/core/active_splitter.h"

#include <limits>
#include <vector>

#include "app/core/resumed_files.h"
#include "app/core/big_file.h"
#include "app/core/fragment_format.h"
#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/piece_limits.h"
#include "app/core/prompter.h"
#include "app/core/system_queries.h"
#include "app/core/text.h"

namespace kb {

namespace {
// The record size as a 64-bit value, so that subtracting it from piece sizes stays in int64_t.
constexpr int64_t kPieceRecordBytes = kPieceRecordSize;
// Piece numbers are counted in 16 bits.
constexpr int64_t kMaxPieces = std::numeric_limits<int16_t>::max();
}  // namespace

ActiveSplitter::ActiveSplitter() = default;

int64_t ActiveSplitter::DestinationSpaceRequired() {
    // FragsNeeded can throw the overflow error, so this can too.
    return fragmentSizeAtStart_ + (static_cast<int64_t>(FragsNeeded()) - 1) * fragmentSize_;
}

void ActiveSplitter::SetFragmentSizeToDiskSize() {
    // The disk size goes through SetFragmentSize, so it is clamped to the supported limits and
    // also becomes the first size unless a different first size is set.
    int64_t size = UseFreespaceInsteadOfTotalspace ? GetFreeDiskSpace(destinationFolder_)
                                                   : GetDiskCapacity(destinationFolder_);
    SetFragmentSize(size);
}

void ActiveSplitter::SetBigFile(const std::string& path) {
    // The path is stored before the check, so a missing file keeps its path while bigFileLength_
    // keeps the previous length.
    bigFile_ = path;
    if (!FileExists(path))
        throw KbError(err::ObjectFailure, "ActiveSplitter",
                      "File to split does not exist! If resuming an unfinished task, the "
                      "temporary file could have been deleted!");
    bigFileLength_ = FileSizeBF(path);
}

void ActiveSplitter::SetDestinationFolder(const std::string& folder) {
    destinationFolder_ = folder;
    // An empty folder becomes "/".
    if (destinationFolder_.empty() || destinationFolder_.back() != '/') destinationFolder_ += '/';
}

int64_t ActiveSplitter::FirstPieceHeaderLength() const {
    switch (fileFormat_) {
    case aftTarnwolde: return FirstPieceHeaderSize(FilenameToStore, FragNamingTemplate);
    case aftRaw: return 0;
    default:
        // The older program counted the stored name and its terminator in the first piece.
        return static_cast<int64_t>(StripFolder(bigFile_).size()) + 1;
    }
}

std::string ActiveSplitter::FragmentHeaderBytes() {
    // The piece count comes from FragsNeeded, which throws when the series would pass 32767
    // pieces.
    Format4Header info;  // HeaderInfo
    info.pieceCount = FragsNeeded();
    info.storedName = FilenameToStore;
    // The plain-data CRC is stored only when an encryption plug-in is named; otherwise the header
    // holds 0.
    info.plainCrc = EncryptionID > 0 ? PlainDataCRC : 0;
    info.encryptionId = EncryptionID;
    info.compressionId = CompressionID;
    info.namingTemplate = FragNamingTemplate;
    info.sourceLength = bigFileLength_;
    return EncodeCommonHeader(FragmentCommonHeader{}) + EncodeFormat4Header(info);
}

int64_t ActiveSplitter::FragmentDataSize() const {
    // Only the own format spends part of each piece on the piece record; raw and legacy pieces
    // hold data alone.
    return fileFormat_ == aftTarnwolde ? fragmentSize_ - kPieceRecordBytes : fragmentSize_;
}

int64_t ActiveSplitter::FragmentDataSizeAtStart() const {
    // In the own format the first piece also carries the headers, so its data is the first size
    // less the record and FirstPieceHeaderLength.
    return fileFormat_ == aftTarnwolde
               ? fragmentSizeAtStart_ - kPieceRecordBytes - FirstPieceHeaderLength()
               : fragmentSizeAtStart_;
}

int64_t ActiveSplitter::CountPieces() const {
    const int64_t firstData = FragmentDataSizeAtStart();
    // An empty source, or one that fits in the first piece's data, still makes one piece.
    if (bigFileLength_ <= firstData) return 1;
    const int64_t rest = bigFileLength_ - firstData;
    const int64_t data = FragmentDataSize();  // at least the minimum size less one record
    // A rounded-up division of what follows the first piece. With 100 data bytes in the first
    // piece, 50 in the others and a 220-byte source: rest 120, (120 + 49) / 50 = 3, plus 1 gives 4
    // pieces.
    return (rest + data - 1) / data + 1;
}

int64_t ActiveSplitter::PieceDataOffset(int32_t piece) const {
    if (piece <= 1) return 0;
    // With the sizes above, piece 3 starts at 100 + 1 x 50 = 150.
    return FragmentDataSizeAtStart() + static_cast<int64_t>(piece - 2) * FragmentDataSize();
}

int64_t ActiveSplitter::PieceDataSize(int32_t piece, int64_t count) const {
    // The last piece is tested first, so a one-piece series gets the whole source; piece 4 of the
    // example gets 220 - 200 = 20 bytes.
    if (piece == count) return bigFileLength_ - PieceDataOffset(piece);
    return piece == 1 ? FragmentDataSizeAtStart() : FragmentDataSize();
}

int64_t ActiveSplitter::SavedPieceLength(int32_t piece, int64_t bytesLeft) const {
    // Uses CountPieces rather than FragsNeeded, so it never raises the overflow error.
    int64_t length = PieceDataSize(piece, CountPieces()) - bytesLeft;
    if (fileFormat_ == aftTarnwolde)
        length += kPieceRecordSize + (piece == 1 ? FirstPieceHeaderLength() : 0);
    return length;
}

std::string ActiveSplitter::PiecePath(int32_t piece) const {
    std::string folder = destinationFolder_;
    // Works on a copy of the folder and joins the piece name with a single "/".
    return RemoveTrailingBackslash(folder, true) + "/" +
           ExpandNamingTemplate(FilenameToStore, piece, FragNamingTemplate);
}

std::string ActiveSplitter::PieceNameTooLong(int32_t first, int32_t last) const {
    const int64_t limit = LongestFileName(destinationFolder_);
    // The number is the only part that changes, and it never gets shorter as it grows.
    for (int32_t piece : {first, last}) {
        const std::string name = ExpandNamingTemplate(FilenameToStore, piece, FragNamingTemplate);
        // Only the first name that is too long is reported; the check stops there.
        if (static_cast<int64_t>(name.size()) <= limit) continue;
        return "The name of piece " + std::to_string(piece) + ", \"" + name + "\", is " +
               std::to_string(name.size()) + " bytes long, but the file system of " +
               destinationFolder_ + " takes names of at most " + std::to_string(limit) +
               " bytes. Please choose a shorter naming template, or give the file a shorter name.";
    }
    return "";
}

std::optional<PieceNames> ActiveSplitter::ConfirmReplacingPieces() {
    // Without a range the whole series, 1..FragsNeeded, is asked about, starting from no agreed
    // names.
    return ConfirmReplacingPieces(FragUseRange ? FragFirst : 1,
                                  FragUseRange ? FragLast : FragsNeeded(), {});
}

std::optional<PieceNames> ActiveSplitter::ConfirmReplacingPieces(int32_t first, int32_t last,
                                                                 PieceNames agreed) {
    std::vector<std::string> there;
    for (int32_t i = first; i <= last; ++i) {
        const std::string path = PiecePath(i);
        // A name agreed earlier is not asked about again, even if something stands under it.
        if (!agreed.contains(path) && StandsThere(path)) there.push_back(path);
    }
    // Nothing new to ask about gives back the agreed names unchanged, possibly an empty set, which
    // is not the same as the No answer.
    if (there.empty()) return agreed;
    std::string text = there[0] + " already exists. Replace it with a fragment of this split?";
    // One file gets a one-line question; several get a count and their names, one per
    // "\r"-separated line.
    if (there.size() > 1) {
        std::string folder = destinationFolder_;
        text = std::to_string(there.size()) +
               " files named like the fragments of this split "
               "already exist in " +
               RemoveTrailingBackslash(folder, true) + ":";
        for (const std::string& path : there) text += "\r" + StripFolder(path);
        text += "\r\rReplace them with the new fragments?";
    }
    // Any answer other than Yes, including closing the box, gives nothing, and the names agreed
    // before are not returned either.
    if (MsgBox(text, mb::YesNo | mb::Exclamation | mb::DefaultButton2, "Files already exist") !=
        Answer::Yes)
        return std::nullopt;
    agreed.insert(there.begin(), there.end());
    return agreed;
}

int32_t ActiveSplitter::FragsNeeded() {
    int64_t n = CountPieces();
    // Piece numbers are 16-bit, so a count past 32767 throws rather than being cut down.
    if (n > kMaxPieces) throw KbError(err::Overflow, "ActiveSplitter");
    return static_cast<int32_t>(n);
}

int64_t ActiveSplitter::ClampSize(int64_t value) const {
    // The maximum is tested first, so a value above it never reaches the minimum test.
    if (value > MaxFragSizeSupported()) return MaxFragSizeSupported();
    if (value < MinFragSizeSupported()) return MinFragSizeSupported();
    return value;
}

void ActiveSplitter::SetFragmentSize(int64_t& value) {
    value = ClampSize(value);
    fragmentSize_ = value;
    // Without a different first size, both sizes stay equal.
    if (!differentSizeAtStart_) fragmentSizeAtStart_ = value;
}

void ActiveSplitter::SetFragmentSizeAtStart(int64_t& value) {
    value = ClampSize(value);
    fragmentSizeAtStart_ = value;
    // Setting a first size turns the flag on, raising the event before the flag changes.
    if (!differentSizeAtStart_) {
        if (listener_) listener_->MultisizeFlagChange(true);
        differentSizeAtStart_ = true;
    }
}

void ActiveSplitter::SetDifferentSizeAtStart(bool value) {
    // The legacy format never takes a different first size.
    if (fileFormat_ == aftLegacy) value = false;
    if (!value) fragmentSizeAtStart_ = fragmentSize_;
    if (value != differentSizeAtStart_) {
        // The event is raised only on a real change, and before the flag is stored.
        if (listener_) listener_->MultisizeFlagChange(value);
        differentSizeAtStart_ = value;
    }
}

void ActiveSplitter::SetFragsNeeded(int32_t& n) {
    if (n < 1) n = 1;
    const int64_t target = n;
    const int64_t total = bigFileLength_ + FirstPieceHeaderLength();
    // The search uses one size for all pieces, so the first size is reset to the other.
    SetDifferentSizeAtStart(false);

    // The start guess: the source plus first-piece overhead over n, plus one, plus the record. For
    // a 1000-byte raw source and n = 3, ignoring the limits: 333 + 1 = 334, which gives 334 + 334
    // + 332, that is 3 pieces, so neither loop runs.
    int64_t size = total / target + 1 + (fileFormat_ == aftTarnwolde ? kPieceRecordBytes : 0);
    SetFragmentSize(size);

    // The search counts without the 16-bit limit: a count past it simply reads as "more than
    // n". The limits stop the search only while the count still misses n.
    auto atLimit = [&](const char*& which) {
        if (CountPieces() == target) return false;
        if (fragmentSize_ == MaxFragSizeSupported()) which = "above the maximum";
        else if (fragmentSize_ == MinFragSizeSupported()) which = "below the minimum";
        else return false;
        return true;
    };
    const char* which = nullptr;
    // A smaller size makes more pieces, so the first loop shrinks it until the count reaches n or
    // a limit stops it.
    while (CountPieces() < target) {
        SetFragmentSize(fragmentSize_ - 1);
        if (atLimit(which)) break;
    }
    // The growing loop runs only when shrinking did not stop at a limit.
    if (!which) {
        while (CountPieces() > target) {
            SetFragmentSize(fragmentSize_ + 1);
            if (atLimit(which)) break;
        }
    }
    // After a limit stopped the search, the size stays at that limit and the user is told.
    if (which)
        MsgBox(std::string("This would cause the fragment size to go ") + which + " size of " +
                   FormatByteSize(fragmentSize_),
               mb::OKOnly | mb::Critical, "Unable to set fragment size");
}

void ActiveSplitter::SetEncryptionKey(const std::string& key) {
    encryptionKey_ = key;
    // Encryption is turned on only when the key is not empty, so setting an empty key turns it
    // off.
    SetUseEncryption(true);
}

}  // namespace kb
