// Assemble()'s preparation: recognising the series, reading its first piece and making the
// output for a fresh join, or taking up a saved task for a resumed one.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/active_assembler.h"
#include "app/core/active_assembler_run.h"
#include "app/core/big_file.h"
#include "app/core/crc32.h"
#include "app/core/debug_log.h"
#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/prompter.h"
#include "app/core/series_checks.h"
#include "app/core/system_queries.h"
#include "app/core/temp_manager.h"
#include "app/core/text.h"

namespace kb {

// Names from a header come from whoever made the series: only a plain file name is used.
Refusal ActiveAssembler::UnsafeNames(const std::string& name, const std::string* tmpl) const {
    // A stored template must number its pieces, or every piece would be the same file, read
    // again as often as the header's count says.
    const bool tmplOk = !tmpl || (tmpl->find_first_of(std::string("/\0", 2)) == std::string::npos &&
                                  TemplateNumbersPieces(*tmpl));
    if (IsUsableFileName(name) && tmplOk) return {};
    return {"Unable to assemble", "This fragment series cannot be assembled: the file name \"" +
                                      name + "\" or the naming template \"" +
                                      (tmpl ? *tmpl : std::string()) +
                                      "\" it names is not usable."};
}

bool ActiveAssembler::PrepareFresh(Run& r) {
    r.format = FileFormat();
    // Joined from a later piece, a series would lack its first pieces.
    if (r.format == aftRaw && ChooseSeriesStart()) r.format = FileFormat();
    LastFileFormatUsed = r.format;
    if (r.format == aftRaw && RefuseDamagedHeader(fileToAssemble_, RawPiecePath(2))) return false;
    if (!MeasureFirstPiece(r)) return false;
    if (r.format == aftRaw &&
        StopAtMissingPiece(
            r.count, [this](int32_t i) { return RawPiecePath(i); }, r.flaws.missingPiece))
        return false;
    Events().AssembleStart(100);
    OpenBF(fileToAssemble_, kPieceSlot, "rb");
    ReadFirstHeaders(r);
    if (!AcceptFirstPiece(r)) {
        CloseBF(kPieceSlot);
        return false;
    }
    r.headerLength = r.code == FragmentFormatCode::Raw ? 0 : GetPosBF(kPieceSlot);
    SetPieceNaming(r);
    r.n = 1;
    r.askDisk = DiskRemovable(fileToAssemble_) && !FileExists(r.Piece(*this, 2));
    return true;
}

bool ActiveAssembler::MeasureFirstPiece(Run& r) {
    try {
        r.count = FragmentCount();
    } catch (const KbError&) {
        r.count = 0;
    }
    if (r.count < 1) {
        MsgBox("An unknown problem occurred in FragmentCount() - source drive may be inaccessible");
        return false;
    }
    r.pieceLength = FileSizeBF(fileToAssemble_);
    if (r.pieceLength < 0) {
        MsgBox("An unknown problem occurred getting the first fragment's length");
        return false;
    }
    return true;
}

// Reads the first piece's headers, which leaves its slot at the first data byte.
void ActiveAssembler::ReadFirstHeaders(Run& r) {
    if (r.format == aftRaw) {
        r.code = FragmentFormatCode::Raw;
        OrigFile = mstrRawFilenameComponentInTemplate;
        r.tmpl = GuessFragnameTemplate();
        // Bare data names no compressor or encryptor; values left from an earlier join of this
        // object would make the output look like a temporary archive to the wizard.
        CompressionID = 0;
        EncryptionID = 0;
        PlainDataCRC = 0;
        return;
    }
    r.h.Common = ReadCommonHeader(kPieceSlot);
    if (r.h.Common.version < 4) {
        r.code = FragmentFormatCode::Legacy;
        ReadLegacyHeader(kPieceSlot, r.h.Legacy, r.h.LegacyEncryption);
        OrigFile = StoredFileName(r.h.Legacy.OrigFilename);
        CompressionID = r.h.Legacy.IsCab ? 2 : 0;
        EncryptionID = 0;
        PlainDataCRC = 0;
    } else {
        r.code = FragmentFormatCode::Format4;
        r.h.Format4 = ReadFormat4Header(kPieceSlot);
        OrigFile = StoredFileName(r.h.Format4.storedName);
        CompressionID = r.h.Format4.compressionId;
        EncryptionID = r.h.Format4.encryptionId;
        PlainDataCRC = r.h.Format4.plainCrc;
    }
    r.tmpl = r.code == FragmentFormatCode::Format4 ? r.h.Format4.namingTemplate
                                                   : GuessFragnameTemplate();
}

// Usable names, and the passphrase of an enciphered older series.
bool ActiveAssembler::AcceptFirstPiece(Run& r) {
    if (UnsafeNames(GetFileNameFromPath(OrigFile),
                    r.code == FragmentFormatCode::Format4 ? &r.tmpl : nullptr)
            .Show())
        return false;
    return !(r.code == FragmentFormatCode::Legacy && r.h.Legacy.Encrypted != 0) || AskPassphrase(r);
}

// Pieces of the own format are named as their header says; a bare or older series is named
// from the base its first piece's name was guessed from, so piece 1 is that piece again.
void ActiveAssembler::SetPieceNaming(Run& r) {
    if (r.code == FragmentFormatCode::Format4) {
        r.pieceName = OrigFile;
        r.pieceNameIsBase = false;
    } else {
        r.pieceName = mstrRawFilenameComponentInTemplate;
        r.pieceNameIsBase = true;
    }
}

bool ActiveAssembler::AskPassphrase(Run& r) {
    r.cancel = false;
    Events().RequirePassphrase(r.passphrase, r.cancel, true);
    while (!r.cancel && GetCheckValue(r.passphrase) != r.h.LegacyEncryption.CheckValue) {
        Events().RequirePassphrase(r.passphrase, r.cancel, false);
    }
    return !r.cancel;
}

bool ActiveAssembler::OpenOutput(Run& r) {
    // The piece stays open only for a join that goes on.
    SlotGuard piece(kPieceSlot);
    std::string out;
    if (r.code != FragmentFormatCode::Raw && (CompressionID > 0 || EncryptionID > 0)) {
        TempManager::Instance().RemoveTempFile("AssEncArchive", true);
        out = TempManager::Instance().CreateTempFile("AssEncArchive", "kbt");
    } else {
        out =
            RemoveTrailingBackslash(destinationFolder_, true) + "/" + GetFileNameFromPath(OrigFile);
        if (OutputIsAPiece(r, out)) {
            MsgBox("The assembled file " + out +
                       " would replace a piece of the series it is assembled from. Please "
                       "choose another destination folder.",
                   mb::OKOnly | mb::Critical, "Unable to assemble");
            return false;
        }
        // Only the user replaces a file of theirs; the name comes from whoever made the series.
        r.replaceFinal = StandsThere(out);
        if (r.replaceFinal && !ConfirmReplace(out)) return false;
        r.finalOutput = out;
        out = UnfinishedNameOf(out);
    }
    DebugLog("Opening " + out + " for output");
    if (r.finalOutput.empty()) {
        OpenBF(out, kOutSlot, "wb");
    } else if (!CreateUnfinished(out)) {
        return false;
    }
    // Held while it is written. One that a resume took up the moment it was made is that
    // resume's to refuse.
    if (!r.outputLock.TakeOutput(out)) {
        FileInUseRefusal(out).Show();
        CloseBF(kOutSlot);
        std::remove(out.c_str());
        return false;
    }
    BigFile = out;
    r.outputOpened = true;
    piece.Keep();
    return true;
}

// The unfinished file is made new, so that two joins into one folder never share one: a
// ".part" already there (left over from an earlier run) goes only after the user's Yes, and
// one that another join is writing not at all.
bool ActiveAssembler::CreateUnfinished(const std::string& part) {
    if (platform::bigfileOpen(part, kOutSlot, "wbx") != 0) return true;
    if (StandsThere(part)) {
        // Held until it is gone, so that no resume takes it up meanwhile.
        TaskLock leftover;
        if (!leftover.TakeOutput(part)) return !FileInUseRefusal(part).Show();
        if (!ConfirmReplace(part)) return false;
        std::error_code ec;
        std::filesystem::remove(part, ec);  // a link goes itself; its target stays
    }
    OpenBF(part, kOutSlot, "wbx");  // what stops it now is an error
    return true;
}

// Opening the output would empty the piece being read when it is one of the set's pieces (a
// set joined into its own folder whose stored name is a piece's name).
bool ActiveAssembler::OutputIsAPiece(const Run& r, const std::string& out) const {
    std::error_code ec;
    if (!std::filesystem::exists(out, ec)) return false;
    std::string previous;
    for (int32_t i = 1; i <= r.count; ++i) {
        const std::string piece = r.Piece(*this, i);
        // A template without a number names every piece alike: one look is enough. A piece
        // that is missing says nothing of the ones after it.
        if (piece == previous) break;
        if (std::filesystem::equivalent(piece, out, ec)) return true;
        previous = piece;
    }
    return false;
}

// Takes up the task; false when it may not start (MayResume, unless `checked` says the caller
// has asked it already). Nothing of the object changes before the checks have passed.
bool ActiveAssembler::PrepareResume(Run& r, std::string& FinalDestDir, bool checked) {
    if (!checked && !MayResume(kEngineSegments)) return false;
    TakeUpTask(r);
    CommitResume(r);
    FinalDestDir = r.finalDestDir;
    r.outputLock = std::move(outputLock_);
    // The count of a bare series was fixed when its join began, also when the user then chose
    // to join the pieces before a gap: the result lacks the pieces after it.
    if (r.code == FragmentFormatCode::Raw &&
        PiecesAfter(r.count, [&](int32_t i) { return r.Piece(*this, i); }))
        r.flaws.missingPiece = r.count + 1;
    return true;
}

// The run's state as the task says, with what the object's public fields become.
void ActiveAssembler::TakeUpTask(Run& r) const {
    const AssemblerTaskRecord& t = task_;
    r.positionPending = true;
    r.code = t.FormatCode;
    r.count = t.PieceCount;
    r.n = t.PieceNumber;
    r.chunk = t.ChunkCounter;
    r.pieceLength = t.PieceLength;
    r.bytesLeft = t.BytesLeft;
    r.segment = t.SegmentSize;
    r.lastChunk = t.LastChunkSize;
    r.crc = t.RunningCrc;
    r.position = t.Position;
    r.finalDestDir = t.Destination;
    r.askDisk = t.AskDisk;
    if (r.code == FragmentFormatCode::Format4) {
        r.h.Format4 = t.Header;
        r.pieceName = StoredFileName(t.Header.storedName);
        r.pieceNameIsBase = false;
        r.tmpl = t.Header.namingTemplate;
        if (t.Header.compressionId == 0 && t.Header.encryptionId == 0)
            r.finalOutput = FinalNameOf(t.OutputPath, r.pieceName);
    } else {
        // A bare set is found under the same names as on a fresh start, and its output is
        // never the temporary archive of an earlier join of the object.
        r.pieceName = mstrRawFilenameComponentInTemplate;
        r.pieceNameIsBase = true;
        r.tmpl = GuessFragnameTemplate();
        r.finalOutput = FinalNameOf(t.OutputPath, r.pieceName);
    }
    // The output still holds the pieces that failed their check in the sessions before.
    r.flaws.failedPieces = earlierFailures_;
}

// The resume may start: the object's public fields say what it joins. Only the task's own
// output is taken up; a temporary archive stays the task's until the join is done
// (FinishTask).
void ActiveAssembler::CommitResume(const Run& r) {
    const Format4Header& h = r.h.Format4;
    const bool own = r.code == FragmentFormatCode::Format4;
    LastFileFormatUsed = r.code;
    OrigFile = r.pieceName;
    CompressionID = own ? h.compressionId : 0;
    EncryptionID = own ? h.encryptionId : 0;
    PlainDataCRC = own ? h.plainCrc : 0;
    BigFile = task_.OutputPath;
}

}  // namespace kb
