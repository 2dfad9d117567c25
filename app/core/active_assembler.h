#pragma once
// The joining engine: takes the first piece of a series, recognises its format, counts and
// names its pieces, and joins them into one file (Assemble), checking every piece of the own
// format against its CRC-32. A join stopped part way can be saved as an unfinished task and
// resumed by another object (SetResumeInfo).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/active_splitter.h"  // FragmentFileFormat, shared with the splitter
#include "app/core/assembler_listener.h"
#include "app/core/assembler_task_record.h"
#include "app/core/fragment_format.h"
#include "app/core/join_flaws.h"
#include "app/core/kb_error.h"
#include "app/core/legacy_header.h"
#include "app/core/resumed_files.h"
#include "app/core/task_lock.h"
#include "platform/twlib.h"

namespace kb {

// What kind of set a join handled (also stored in the assemble task file).
namespace FragmentFormatCode {
constexpr int32_t Raw = 1;
constexpr int32_t Legacy = 10;
constexpr int32_t Format4 = 11;
}  // namespace FragmentFormatCode

// How a call of ActiveAssembler::Assemble() ended.
struct JoinEnd {
    enum class How {
        Joined,       // every piece was joined (its result may still have flaws)
        SavedAsTask,  // stopped by the user and saved as the unfinished task `task`
        Stopped,      // a fresh join stopped by the user without saving: nothing is kept
        BackToTask,   // a resumed join stopped without saving: its task `task` is kept as it was
        Refused,      // stopped after a box of its own (a refusal, a No), or by an error
    };
    How how = How::Refused;
    std::string task;
};

class ActiveAssembler {
public:
    ActiveAssembler();

    // Public variables, written by the object itself except SegmentSize, which only its caller
    // writes (a resumed join runs with its task's own).
    int32_t LastFileFormatUsed = 0;
    int32_t SegmentSize = 262144;
    std::string BigFile;
    std::string OrigFile;
    // The base that the pieces of a bare series are named from (the first piece's path without
    // its ending: "/d/Movie.avi" of "/d/Movie.avi.001"), guessed with the template whenever the
    // first piece is set; "" when no template fits its name.
    std::string mstrRawFilenameComponentInTemplate;
    int32_t CompressionID = 0;
    int32_t EncryptionID = 0;
    // The CRC-32 the set's header gives for the data before it was encrypted; 0 for none.
    uint32_t PlainDataCRC = 0;

    // Events go to this listener (none: the default answers of AssemblerListener).
    void SetListener(AssemblerListener* l) { listener_ = l; }

    const std::string& FileToAssemble() const { return fileToAssemble_; }
    // Raises 53 for a missing file and 321 for an empty one; the stored path is then unchanged.
    void SetFileToAssemble(const std::string& path);

    const std::string& DestinationFolder() const { return destinationFolder_; }
    // Stored with exactly one trailing "/".
    void SetDestinationFolder(const std::string& folder);

    bool FormatCouldBe(int32_t frmt);
    int32_t FileFormat();

    int32_t FormatForUnknowns() const { return formatForUnknowns_; }
    void SetFormatForUnknowns(int32_t v) { formatForUnknowns_ = v; }

    int32_t FragmentCount();
    std::string AssembledFilename();
    // The naming template of a bare series that the first piece's name fits ("%f.%N" for
    // "Movie.avi.001"), guessed when the first piece was set; raises 0x80040200 when none fits.
    std::string GuessFragnameTemplate() const;

    const std::string& DecryptionKey() const { return decryptionKey_; }
    void SetDecryptionKey(const std::string& k) { decryptionKey_ = k; }

    // Joins the set; 0 when every piece was written, 1 otherwise (Ended() says how). A resumed
    // run sets FinalDestDir to the destination stored in the task, and the object's public
    // fields to what its task joins, once it may start. Whichever way it ends, no resume is
    // pending afterwards: a task to go on with is loaded again.
    int16_t Assemble(std::string& FinalDestDir);
    // How the last Assemble() call ended.
    const JoinEnd& Ended() const { return ended_; }
    // What the last Assemble() call found wrong with what it joined (none for a whole
    // result). A resumed join's result also holds what the sessions before it joined: the
    // pieces among those that failed their check are counted again.
    const JoinFlaws& Flaws() const { return flaws_; }
    // The pieces in the last Assemble() call's result whose data, number or count did not
    // match their CRC-32 record, in the order joined (a resumed join's begin with those that
    // failed in the sessions before); empty when every one matched or the set has no records.
    const std::vector<int32_t>& FailedPieces() const { return flaws_.failedPieces; }

    // Loads an assemble task file; the next Assemble() continues it. False (after a box) for
    // a set that cannot be resumed or a task that another resume holds; errors for a file that
    // cannot be read or is damaged. The task stays locked until that Assemble() ends or the
    // resume is dropped. The task file stays until the resumed join has joined every piece
    // (then Assemble() removes it) or is saved again under another name (then the new task
    // replaces it); stopped without saving, or by an error, the join goes back to the task as
    // it was, its output kept (longer now, to be cut back when the task is resumed again).
    bool SetResumeInfo(const std::string& Filename);
    bool ResumePending() const { return resumePending_; }
    // The task loaded by SetResumeInfo, while a resume is pending.
    const AssemblerTaskRecord& ResumeTask() const { return task_; }
    // May the pending resume start? Its checks are WhyNotResume's, in the order there; false
    // after the box of the first that fails: the resume is dropped, its task file and output
    // are as they were. Once all pass, an unfinished output found longer (left by a resume
    // stopped without saving) is cut back, and the output is held until the resumed run ends
    // or the resume is dropped; the run writes only into the file examined. A caller that wants
    // the refusal before it starts the join (the wizard, which keeps the task file then) asks
    // this between SetResumeInfo and Assemble(); otherwise Assemble() asks it, with the
    // engine's range. Either way it runs once a resume.
    bool MayResume(SegmentRange segments = kEngineSegments);
    // Drops a pending resume, so that the next Assemble() joins afresh.
    void CancelResume() {
        resumePending_ = false;
        resumeChecked_ = false;
        earlierFailures_.clear();
        resumeTaskFile_.clear();
        resumeLock_.Release();
        outputLock_.Release();
    }

    // The headers of a formatted first piece (opened in slot 1 and closed again).
    struct Headers {
        FragmentCommonHeader Common;
        LegacyFragmentHeader Legacy;
        LegacyEncryptionRecord LegacyEncryption;
        Format4Header Format4;
    };
    Headers ReadFragmentHeaders();

    // Path of piece i of the set whose base name is `name` (see the .cpp on how the base of a
    // bare series is expanded).
    std::string PiecePath(const std::string& name, int32_t i, const std::string& tmpl,
                          bool nameIsBase) const;
    // The first piece of the bare series guessed with `tmpl` that is there: its number 0 when
    // that plainly belongs to the series (ZeroStartsSeries), else its number 1, else the chosen
    // piece itself (a series without its first piece counts none).
    std::string SeriesStart(const std::string& tmpl) const;
    // Takes a piece that reads as bare data from the first piece of its series (SeriesStart),
    // whichever piece was chosen; true when that is another file, whose format is then to be
    // told again (an own-format piece 1 for a chosen later piece).
    bool ChooseSeriesStart();

private:
    struct Run;          // the working state of one Assemble() call
    struct ResumeCheck;  // what the checks of a pending resume found
    // Sets the first piece and works out what its name tells: the template and base of a
    // bare series it would belong to.
    void TakeFirstPiece(const std::string& path);
    AssemblerListener& Events();
    int16_t AssembleBody(Run& r, std::string& FinalDestDir);
    bool PrepareFresh(Run& r);
    bool MeasureFirstPiece(Run& r);
    std::string RawPiecePath(int32_t i);
    int32_t FirstNumber(const std::string& base, const std::string& tmpl) const;
    void ReadFirstHeaders(Run& r);
    bool AcceptFirstPiece(Run& r);
    bool PrepareResume(Run& r, std::string& FinalDestDir, bool checked);
    void TakeUpTask(Run& r) const;
    void CommitResume(const Run& r);
    Refusal WhyNotResume(SegmentRange segments, ResumeCheck& c) const;
    Refusal UnsafeNames(const std::string& name, const std::string* tmpl) const;
    ResumedFileVerdict CheckOutput(std::vector<int32_t>& failures) const;
    bool AskPassphrase(Run& r);
    void SetPieceNaming(Run& r);
    bool OpenPiece(Run& r);
    bool AskForDisk(Run& r);
    bool FindPiece(Run& r);
    bool StopAsked(Run& r);
    bool OpenOutput(Run& r);
    bool CreateUnfinished(const std::string& part);
    bool PositionInPiece(Run& r, bool pending);
    bool OutputIsAPiece(const Run& r, const std::string& out) const;
    bool JoinChunks(Run& r);
    bool WriteChunk(Run& r, const uint8_t* chunk, int32_t k);
    void StopBeforeChunk(Run& r, int64_t from);
    bool ReportChunk(Run& r);
    std::vector<int64_t> JoinedLengths(const Run& r) const;
    bool GiveFinalName(Run& r);
    void FlushOutput();
    void SaveState(Run& r);
    void FinishTask(const Run& r);

    std::string fileToAssemble_;
    // The template guessed from fileToAssemble_'s name, or why none fits.
    std::string guessedTemplate_;
    std::optional<KbError> guessFailure_;
    std::string destinationFolder_;
    int32_t formatForUnknowns_ = 1;
    std::string decryptionKey_ = "Fennelrow Sealingwarrant";
    // A task is loaded (SetResumeInfo) for the next Assemble(), which always drops it.
    bool resumePending_ = false;
    // The pending resume has passed MayResume (since it was loaded; the next Assemble() then
    // takes it up without asking again).
    bool resumeChecked_ = false;
    // Part of that verdict: the pieces the task had joined whole that failed their check then
    // (the output holds their bytes as they are, which their records do not match).
    std::vector<int32_t> earlierFailures_;
    AssemblerTaskRecord task_;
    std::string resumeTaskFile_;  // the file task_ was loaded from
    JoinFlaws flaws_;
    TaskLock resumeLock_;
    // The pending resume's output, held from its check (MayResume) until its run takes it over.
    TaskLock outputLock_;
    // The file that check examined: the run writes into it only.
    platform::FileIdentity resumeOutputId_;
    AssemblerListener* listener_ = nullptr;
    JoinEnd ended_;
};

// What a join's output is called until every piece is in: its final name and this ending.
inline constexpr const char* kUnfinishedSuffix = ".part";
// The unfinished name of the final path `final`: the final name and ".part" where the folder's
// file system takes a name that long, otherwise the final name cut short, a "~", the CRC-32 of
// the whole name in hexadecimal and ".part", so that every name a set can carry can be joined.
std::string UnfinishedNameOf(const std::string& final);
// The final name of an unfinished output `working` of the set whose stored name is `stored`
// (either form above, as a task of an earlier version may have recorded the long one); ""
// when `working` is not such a name (a task saved before unfinished names, say).
std::string FinalNameOf(const std::string& working, const std::string& stored);
// The box "Unable to resume" that says why the join's task `taskFile` "cannot be resumed"
// (`problem`, a sentence) and that the task file has been kept.
Refusal TaskKeptRefusal(const std::string& taskFile, const std::string& problem);
inline void ShowTaskKept(const std::string& taskFile, const std::string& problem) {
    TaskKeptRefusal(taskFile, problem).Show();
}

// The file-name part of a name stored in a header (what follows its last "/").
std::string StoredFileName(const std::string& stored);
// A name that can be a file inside the destination: not empty, ".", ".." and without "/" or NUL.
bool IsUsableFileName(const std::string& name);

// Progress of the whole join in percent (0..100, halves to even); assumes pieces of equal size.
int32_t GetPercentDone(int32_t n, int32_t count, int64_t done, int64_t length);
// Progress within the current piece in percent.
double GetPercentDoneThisFrag(int64_t done, int64_t length);

}  // namespace kb
