/*
 * Runs the assembler wizard's work: it describes a chosen first piece, runs or resumes a join on
 * the progress panel, and answers the engine's events as its listener. The constructor registers
 * the flow with the assembler and the destructor unregisters it, so events reach only a live flow.
 * Run and Resume set busy_, call Join, post-process only a Joined outcome, then call EndBusy,
 * which hands over any segment size set during the join. Every cancel question goes through
 * AnswerCancelQuestion; a Yes leads to SaveAssembleProgress. resumeTaskFile_ holds a task only
 * while Resume runs, and is passed to the task-name prompt when the user saves.
 */
#include "app/ui/assembler/assembler_flow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/progress_view.h"
#include "app/core/prompter.h"
#include "app/core/task_folder.h"
#include "app/core/temp_manager.h"
#include "app/core/text.h"
#include "app/core/wizard_windows.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/ui/common/task_name.h"

namespace kb {
namespace {

constexpr const char* kCrLf = "\r\n";

// Each char goes through unsigned char before tolower, because a negative char is undefined there.
// It is used to compare file names without regard to case.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

AssemblerFlow::AssemblerFlow(ProgressView& panel, WizardWindows& windows, PluginHost& plugins,
                             Unpacker unpack)
    : panel_(panel),
      windows_(windows),
      plugins_(plugins),
      unpack_(std::move(unpack)),
      segmentSize_(assembler.SegmentSize) {
    assembler.SetListener(this);
}

AssemblerFlow::~AssemblerFlow() { assembler.SetListener(nullptr); }

void AssemblerFlow::SetSegmentSize(int32_t bytes) {
    segmentSize_ = bytes;
    // While busy the size is only stored. For example, a join running at 65536 bytes keeps 65536
    // after SetSegmentSize(4096) until EndBusy copies 4096 to the engine.
    if (!busy_) assembler.SegmentSize = bytes;
}

// A segment size set while the join ran applies from the next one on.
void AssemblerFlow::EndBusy() {
    busy_ = false;
    assembler.SegmentSize = segmentSize_;
}

std::optional<AssemblerFlow::SourceDescription> AssemblerFlow::DescribeSource(
    const std::string& src) {
    // A missing file yields no text and leaves the Next button alone.
    if (!FileExists(src)) return std::nullopt;
    // Setting the file first makes FileFormat and FragmentCount below describe this file.
    assembler.SetFileToAssemble(src);
    SourceDescription d;
    d.text = GetFileNameFromPath(assembler.FileToAssemble()) + kCrLf;
    const int32_t format = assembler.FileFormat();
    std::string tmpl;
    if (format == 0) {
        d.text += std::string("Kestrelbinder format") + kCrLf;
    } else {
        d.text += std::string("Unrecognized format or raw data") + kCrLf;
        // A KbError while guessing counts the same as an "UNK" template.
        try {
            tmpl = assembler.GuessFragnameTemplate();
        } catch (const KbError&) {
            tmpl = "UNK";
        }
        if (tmpl == "UNK") {
            d.text += "Unable to determine naming convention - cannot assemble";
        } else {
            d.text += "Detected naming convention: " + tmpl + kCrLf;
            d.text +=
                "First of " + std::to_string(assembler.FragmentCount()) + " total pieces" + kCrLf;
            const std::string first = assembler.SeriesStart(tmpl);
            // File names are compared without folders and without case. For example, a choice of
            // "data.002" whose series starts at "DATA.001" restarts the description from DATA.001.
            // That second call finds the names equal and does not recurse again.
            if (Lower(GetFileNameFromPath(src)) != Lower(GetFileNameFromPath(first)) &&
                FileExists(first))
                return DescribeSource(first);
        }
    }
    const int32_t n = assembler.FragmentCount();
    // This branch is taken only for format 1 with a single piece found; Next is disabled and a
    // critical box explains why.
    if (n == 1 && format == 1) {
        d.text +=
            std::string("Unable to find all fragments. Please copy to same folder first.") + kCrLf;
        d.next = SourceDescription::Next::Disable;
        MsgBox(
            "Since these pieces are unformatted, Kestrelbinder doesn't know how many there are, "
            "but can only find the first. Please copy each disk to the same folder and then "
            "assemble from there.",
            mb::OKOnly | mb::Critical, "Unable to count pieces: only first piece can be found");
    } else {
        if (format == 0) d.text += "First of " + std::to_string(n) + " total pieces" + kCrLf;
        // For format 0 tmpl stays empty, not "UNK", so Next is enabled.
        d.next = tmpl != "UNK" ? SourceDescription::Next::Enable : SourceDescription::Next::Disable;
    }
    return d;
}

// Joins with the panel showing the join's two bars; the busy state covers the post-processing.
AssembleOutcome AssemblerFlow::Join(std::string& dest, const char* caption, bool resetBars) {
    panel_.SetVisible(true);
    panel_.SetCaption(caption);
    panel_.SetCancelVisible(true);
    panel_.SetPB1Visible(true);
    panel_.SetPB2Visible(true);
    panel_.SetBottomText(
        "Clicking cancel will allow you to save the current progress and continue later.");
    panel_.SetPB1Caption("Total progress:");
    panel_.SetPB2Caption("Current piece:");
    // Run resets both bars; Resume passes false and leaves them as they are.
    if (resetBars) {
        panel_.SetPB1Percent(0);
        panel_.SetPB2Percent(0);
    }
    assembler.SetDestinationFolder(dest);
    panel_.StartTimings();
    AssembleOutcome outcome;
    try {
        assembler.Assemble(dest);
        outcome = OutcomeOf(assembler.Ended());
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        // The engine has shown its fatal box; the wizard stays usable.
        outcome.join = AssembleOutcome::Join::Error;
        outcome.reason = e.what();
    }
    // Timings stop on both the normal and the Error path, but not when an exception leaves Join.
    panel_.StopTimings();
    return outcome;
}

// The page's account of how the engine's run ended.
AssembleOutcome AssemblerFlow::OutcomeOf(const JoinEnd& end) const {
    using H = JoinEnd::How;
    using J = AssembleOutcome::Join;
    AssembleOutcome o;
    switch (end.how) {
    case H::Joined:
        o.join = J::Joined;
        // Flaws and bare are filled only for a joined result; every other end keeps their
        // defaults.
        o.flaws = assembler.Flaws();
        o.bare = assembler.LastFileFormatUsed == FragmentFormatCode::Raw;
        break;
    case H::SavedAsTask: o.join = J::SavedAsTask; break;
    case H::Stopped: o.join = J::Stopped; break;
    case H::BackToTask: o.join = J::BackToTask; break;
    case H::Refused: o.join = J::NotJoined; break;
    }
    // Only the bare task name is kept: for example, "tasks/backup.kbt" becomes "backup".
    if (!end.task.empty()) o.task = RemoveExtension(StripFolder(end.task));
    return o;
}

AssembleOutcome AssemblerFlow::Run(const std::string& dest) {
    busy_ = true;
    // Join takes the destination by reference and may change it, so post-processing uses the
    // possibly updated copy.
    std::string d = dest;
    AssembleOutcome outcome = Join(d, "Assembling....", true);
    if (outcome.join == AssembleOutcome::Join::Joined) outcome.placement = SafePostProcess(d);
    EndBusy();
    return outcome;
}

std::optional<AssembleOutcome> AssemblerFlow::Resume(const std::string& taskFile, std::string& dest,
                                                     const std::function<void()>& beforeRun) {
    // Set before RefuseTask so a save prompt during the resumed join gets this task. It is cleared
    // on every return, whether or not the task ran.
    resumeTaskFile_ = taskFile;
    std::optional<AssembleOutcome> outcome;
    if (!RefuseTask(taskFile)) {
        busy_ = true;
        if (beforeRun) beforeRun();
        // The start and end broadcasts bracket the join. The end broadcast is also sent for an
        // Error outcome, since Join returns rather than throws.
        plugins_.BroadcastPluginEvent(PLUGIN_EVT_ASSEMBLE_START);
        outcome = Join(dest, "Resuming assemble....", false);
        plugins_.BroadcastPluginEvent(PLUGIN_EVT_ASSEMBLE_END);
        if (outcome->join == AssembleOutcome::Join::Joined)
            outcome->placement = SafePostProcess(dest);
        EndBusy();
    }
    resumeTaskFile_.clear();
    return outcome;
}

// Loads the task and asks the engine whether it may start, before the join's panel shows;
// false when it may. A task that may not is left on disk, after the box that says why.
bool AssemblerFlow::RefuseTask(const std::string& taskFile) {
    try {
        // Returns false only when the task loads and MayResume accepts kWizardSegments.
        return !assembler.SetResumeInfo(taskFile) || !assembler.MayResume(kWizardSegments);
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        // The half-loaded resume is dropped before the box is shown.
        assembler.CancelResume();
        ShowTaskKept(taskFile, std::string("it could not be loaded: ") + e.what());
        return true;
    }
}

int AssemblerFlow::AskCancelQuestion() {
    return static_cast<int>(MsgBox(
        "You cancelled the assemble operation. Do you wish to save your progress to continue "
        "the assemble later? Just click cancel to continue the assembling right now.",
        mb::YesNoCancel | mb::Question | mb::DefaultButton3, "Assemble cancelled"));
}

void AssemblerFlow::AnswerCancelQuestion(bool& Cancel, std::string& SaveStateFile) {
    // Yes leaves Cancel to SaveAssembleProgress. No stops with an empty SaveStateFile, so nothing
    // is saved. Any other answer goes on.
    const auto a = static_cast<Answer>(AskCancelQuestion());
    if (a == Answer::Yes) {
        SaveAssembleProgress(Cancel, SaveStateFile);
    } else if (a == Answer::No) {
        Cancel = true;
        SaveStateFile.clear();
    } else {
        Cancel = false;
    }
}

void AssemblerFlow::AssembleInterval(int32_t PBCurrent, int32_t FragPercent, bool& Cancel,
                                     std::string& SaveStateFile) {
    plugins_.BroadcastPluginEvent(PLUGIN_EVT_ASSEMBLE_PROGRESS);
    // The engine's percents are narrowed to int16_t for the panel.
    panel_.SetPB1Percent(static_cast<int16_t>(PBCurrent));
    panel_.SetPB2Percent(static_cast<int16_t>(FragPercent));
    if (!panel_.CancelClicked()) return;
    AnswerCancelQuestion(Cancel, SaveStateFile);
    // The cancel button is shown again whenever the join goes on.
    if (!Cancel) panel_.SetCancelVisible(true);
}

void AssemblerFlow::RequireNextDisk(int32_t& DiskNumber, bool& Cancel, std::string& SaveStateFile) {
    // The disk window is shown again after each Cancel answer. The loop ends once a disk is given,
    // or when the user chooses to stop or save.
    while (true) {
        Cancel = !windows_.RequestDisk(DiskNumber);
        if (!Cancel) return;
        AnswerCancelQuestion(Cancel, SaveStateFile);
        if (Cancel) return;
    }
}

// A stop where a piece cannot be found or the output cannot be written: Cancel in the question
// goes on (the piece is looked for, or the chunk written, again).
void AssemblerFlow::ConfirmStop(bool& Cancel, std::string& SaveStateFile) {
    // Unlike RequireNextDisk, the question is asked once and its answer is final.
    AnswerCancelQuestion(Cancel, SaveStateFile);
}

void AssemblerFlow::RequirePassphrase(std::string& Passphrase, bool& Cancel, bool FirstRequest) {
    // A repeated request means the previous passphrase was refused, so that is said first.
    if (!FirstRequest)
        MsgBox("Incorrect passphrase - passphrase checksums do not match",
               mb::OKOnly | mb::Critical, "Decryption failed");
    Passphrase =
        InputBox("This fragment series is locked. Please enter the decryption passphrase....",
                 "Decryption key required", "");
    // An empty answer cancels, so an empty passphrase is never tried.
    Cancel = Passphrase.empty();
}

void AssemblerFlow::SaveAssembleProgress(bool& Cancel, std::string& SaveStateFile) {
    // Cancel starts true. With no name chosen, SaveStateFile stays empty, which stops the join
    // like a No.
    Cancel = true;
    const TaskNameAnswer name =
        AskTaskName({UnfinishedTasksFolder(), "Unnamed Assemble", resumeTaskFile_});
    SaveStateFile = name.path;
    if (name.path.empty()) return;
    // A compressed or encrypted join must keep its temporary file. Declining that warning lets the
    // join go on.
    if ((assembler.CompressionID > 0 || assembler.EncryptionID > 0) && !TemporaryFileWarning()) {
        Cancel = false;
        panel_.SetCancelVisible(true);
    }
}

// The warning that a saved task keeps its temporary file; true on OK.
bool AssemblerFlow::TemporaryFileWarning() {
    std::error_code ec;
    // The error_code overload does not throw; a size that cannot be read is shown as 0.
    const auto length = std::filesystem::file_size(assembler.BigFile, ec);
    const std::string text =
        "In order to later resume this assemble operation, Kestrelbinder must keep a " +
        FormatByteSize(ec ? 0 : static_cast<int64_t>(length)) +
        " file in your temporary directory. This contains the data before decompression or "
        "decryption has been applied. The Disk Cleanup Wizard that comes with certain versions of "
        "Windows, and also some other programs, may remove this file to reclaim disk space. Please "
        "do not rely too much on the resume feature working if you think you may have such "
        "software running. \r\rFor your information the filename Kestrelbinder needs to keep is: " +
        assembler.BigFile;
    if (MsgBox(text, mb::OKCancel | mb::Exclamation, "Warning: Temporary files") != Answer::OK)
        return false;
    // A resumed join's archive is its task's already.
    if (KeyHolding(assembler.BigFile) != "AssEncArchive") return true;
    // A failure to unmark is ignored: the user has accepted the warning either way.
    try {
        TempManager::Instance().UnmarkTempFile("AssEncArchive");
    } catch (...) {
    }
    return true;
}

void AssemblerFlow::ecExtractor_Progress(const std::string& FileName, int Percent) {
    std::string name = FileName;
    // Backslashes become slashes, so StripFolder sees '/' separators in the entry name shown in
    // the bottom text.
    std::replace(name.begin(), name.end(), '\\', '/');
    panel_.SetPB1Percent(static_cast<int16_t>(Percent));
    panel_.SetBottomText("Working: " + StripFolder(name));
}

}  // namespace kb
