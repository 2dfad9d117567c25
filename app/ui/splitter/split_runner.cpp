/*
 * Runs one split, for the wizard or for a resumed task, and answers the splitter's callbacks while
 * it runs. SplitFromWizard locks the UI, resets the run state and readies the panel. It then asks
 * for the first disk, runs the generator plug-ins and calls Split, and always finishes with
 * CleanUp, rethrowing any exception afterwards. The interval, next-disk and no-room callbacks
 * share state: a save chosen in the cancel question sets taskFile_, keeping a temporary source
 * sets unmarkedKey_, and any Cancel sets stopAsked_. EndOf reads this state to say how the run
 * ended.
 */
#include "app/ui/splitter/split_runner.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/core/debug_log.h"
#include "app/core/fatal_error.h"
#include "app/core/paths.h"
#include "app/core/progress_view.h"
#include "app/core/system_queries.h"
#include "app/core/task_folder.h"
#include "app/core/temp_manager.h"
#include "app/core/text.h"
#include "app/core/wizard_windows.h"
#include "app/pluginhost/include/kb_plugin.h"
#include "app/pluginhost/kbplugin.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/pluginhost/plugin_text.h"
#include "app/ui/common/task_name.h"
#include "app/ui/splitter/split_wizard_settings.h"

namespace kb {

namespace {

// The question when the disk in the drive has too little room; true on OK.
bool AskToFormat() {
    // True only on OK; Cancel or closing the box gives false.
    return MsgBox(
               "There is not enough disk space on the destination drive. Would you like to "
               "format this disk now?",
               mb::OKCancel | mb::Exclamation, "Not enough disk space") == Answer::OK;
}

}  // namespace

SplitRunner::SplitRunner(ActiveSplitter& splitter, ProgressView& panel,
                         const SplitFragRangeSettings& range, PluginHost& plugins,
                         SplitRunnerHooks hooks)
    : splitter_(splitter),
      panel_(panel),
      range_(range),
      plugins_(plugins),
      hooks_(std::move(hooks)) {}

void SplitRunner::ShowSplitProgressPanel(bool Visible) { panel_.SetVisible(Visible); }

void SplitRunner::SplitFromWizard() {
    DebugLog("SplitFromWizard() called");
    // The tag is read as a decimal byte count; text that does not start with a number reads as 0,
    // meaning no reduction.
    const int64_t reduced = std::atoll(range_.extraFilesTag.c_str());
    // The room for extra files is only kept on the first disk of a spanned set.
    if (reduced != 0 && splitter_.SpanDisks) {
        DebugLog("Reducing fragsize to make room for extra file(s)");
        splitter_.SetFragmentSizeAtStart(reduced);
    }
    if (hooks_.lock) hooks_.lock(true);
    BeginRun();
    PreparePanel();
    plugins_.BroadcastPluginEvent(PLUGIN_EVT_SPLIT_START);
    // The exception is held so that CleanUp runs before it leaves this method.
    std::exception_ptr failure;
    // The sector number tells FatalErrorBox which step failed; 6 covers the first-disk question.
    int sector = 6;
    bool inSplit = false;
    try {
        if (AskForFirstDisk()) {
            sector = 7;
            if (range_.extraFilesOn) RunGenerators();
            sector = 8;
            if (!splitter_.SpanDisks) panel_.StartTimings();
            DebugLog("Calling split method");
            // From here on, any exception comes from Split, which shows its own box, so no second
            // box is raised.
            inSplit = true;
            const int16_t result = splitter_.Split();
            // A stop asked for on a piece's last chunk may never come: then no task was written.
            if (!taskFile_.empty() && !FileExists(taskFile_)) TaskNotSaved();
            // An empty resumed task means a plain user stop reads as Stopped, not BackToTask.
            lastEnd_ = EndOf(result, "");
        }
    } catch (...) {
        failure = std::current_exception();
        // The split shows its own box for what goes wrong inside it.
        if (!inSplit) {
            // A failure inside the box itself is swallowed, so TaskNotSaved and CleanUp still run
            // and the original exception is the one rethrown.
            try {
                FatalErrorBox("SplitFromWizard()", sector);
            } catch (...) {
            }
        }
        // A task file chosen before the failure is removed, and its source goes back to the
        // temporary files.
        TaskNotSaved();
    }
    CleanUp();
    if (failure) std::rethrow_exception(failure);
}

// Unlike SplitFromWizard, this path does no locking, panel setup, disk question, generators or
// CleanUp; passing the task file lets a stop without saving read as BackToTask.
void SplitRunner::RunResumed(const std::string& taskFile) {
    BeginRun();
    const int16_t result = splitter_.Split();
    lastEnd_ = EndOf(result, taskFile);
}

// Clearing this state keeps an earlier run's task, unmarked key or stop from reaching EndOf or
// TaskNotSaved.
void SplitRunner::BeginRun() {
    taskFile_.clear();
    unmarkedKey_.clear();
    stopAsked_ = false;
    lastEnd_ = {};
}

// After Split returned `result`; `resumedTask` is the task file a resumed split took over.
SplitEnd SplitRunner::EndOf(int16_t result, const std::string& resumedTask) const {
    using K = SplitEnd::Kind;
    // NotSplit is what remains when no branch matches, such as an error with no stop asked.
    SplitEnd end;
    // The order matters: a completed split wins over everything, then a -1 result with a task file
    // counts as saved, then any user stop.
    if (splitter_.LastSplitCompleted()) {
        end.kind = K::Completed;
        end.first = splitter_.FragFirst;
        end.last = splitter_.FragLast;
        end.total = splitter_.FragsNeeded();
        end.folder = splitter_.DestinationFolder();
    } else if (result == -1 && !taskFile_.empty()) {
        end.kind = K::SavedAsTask;
        end.task = RemoveExtension(StripFolder(taskFile_));
    } else if (stopAsked_) {
        // For a resumed split this reports its own task; otherwise the task name is empty and
        // unused.
        end.kind = resumedTask.empty() ? K::Stopped : K::BackToTask;
        end.task = RemoveExtension(StripFolder(resumedTask));
    }
    return end;
}

void SplitRunner::PreparePanel() {
    panel_.SetCaption("Splitting in progress...");
    panel_.SetBottomText(
        "Clicking cancel will allow you to save the current progress and continue later.");
    panel_.SetPB1Caption("Total progress:");
    panel_.SetPB2Caption("Current piece:");
    panel_.SetPB1Visible(true);
    panel_.SetPB2Visible(true);
    panel_.SetCancelVisible(true);
    panel_.SetPB1Percent(0);
    panel_.SetPB2Percent(0);
    ShowSplitProgressPanel(true);
}

bool SplitRunner::AskForFirstDisk() {
    // Asks only when the first disk of a spanned set is about to be written (no range, or a range
    // starting at piece 1) and extra files are on, because the generators write into the
    // destination before Split does.
    if (!((splitter_.FragFirst == 1 || !splitter_.FragUseRange) && splitter_.SpanDisks &&
          range_.extraFilesOn))
        return true;
    const std::string dest = splitter_.DestinationFolder();
    do {
        MsgBox("Please insert the first disk and click OK");
        // continue jumps to the loop condition, which measures the free space again; enough room
        // ends the loop.
        if (GetFreeDiskSpace(dest) >= splitter_.FragmentSizeAtStart()) continue;
        if (AskToFormat()) {
            if (hooks_.formatDrive) hooks_.formatDrive(dest);
            // The flag stays set until CleanUp clears it.
            splitter_.DontAskForFirstDisk = true;
        } else if (MsgBox("The disk is still not formatted. Click retry to try again or cancel to "
                          "abandon the split",
                          mb::RetryCancel, "Not enough disk space") == Answer::Cancel) {
            // Abandoning skips the generators and Split, but CleanUp still runs.
            return false;
        }
    } while (GetFreeDiskSpace(dest) < splitter_.FragmentSizeAtStart());
    return true;
}

void SplitRunner::RunGenerators() {
    // The generators' progress reports go to this panel.
    plugins_.UseForPluginProgress(panel_);
    for (const ExtraFileRow& row : range_.extraFiles) {
        if (!row.ticked) continue;
        DebugLog("Generating extra file: " + row.text);
        // The key's text after its first character is parsed as the plug-in slot.
        const auto slot = static_cast<int16_t>(std::atoi(row.key.c_str() + 1));
        PluginTextArg stored(splitter_.FilenameToStore);
        PluginTextArg folder(splitter_.DestinationFolder());
        int32_t count = splitter_.FragsNeeded();
        int32_t zero = 0;
        // A failure is only reported; the remaining generators still run and the split goes ahead.
        if (plugins_.CallPluginMain(slot, PLUGIN_CMD_GENERATE_FILES, stored.Var(), &count, &zero,
                                    folder.Var()) != PLUGIN_OK)
            MsgBox("A generator plug-in reported a problem creating a file",
                   mb::OKOnly | mb::Exclamation, "File generation problem");
    }
}

void SplitRunner::CleanUp() {
    // Reset so that the next run asks for the first disk again.
    splitter_.DontAskForFirstDisk = false;
    DebugLog("Split method finished");
    panel_.StopTimings();
    panel_.SetBottomText("Removing temporary files....");
    panel_.SetCancelVisible(false);
    TempManager& temp = TempManager::Instance();
    temp.RemoveTempFile("Archive", true);
    temp.RemoveTempFile("EncArchive", true);
    plugins_.BroadcastPluginEvent(PLUGIN_EVT_SPLIT_END);
    ShowSplitProgressPanel(false);
    // The lock is released last, after the panel is hidden.
    if (hooks_.lock) hooks_.lock(false);
}

// A task whose file could not be written is no task: its half-written file goes, and its
// source is a temporary file again, removed with the others.
void SplitRunner::TaskNotSaved() {
    // Nothing to undo when no task was chosen.
    if (taskFile_.empty()) return;
    std::remove(taskFile_.c_str());
    // Re-registering the source under its own key lets the RemoveTempFile in CleanUp, which runs
    // after this, delete it.
    if (!unmarkedKey_.empty())
        TempManager::Instance().MarkTempFile(unmarkedKey_, splitter_.BigFile());
    taskFile_.clear();
    unmarkedKey_.clear();
}

Answer SplitRunner::AskCancelQuestion() {
    // The third button (Cancel, meaning carry on) is the default, so pressing Enter does not stop
    // the split.
    return MsgBox(
        "You cancelled the split operation. Do you wish to save your progress to continue "
        "the split later? Just click cancel to continue the splitting right now.",
        mb::YesNoCancel | mb::Question | mb::DefaultButton3, "Split cancelled");
}

// A close the user agreed to while the split ran stops it without saving.
bool SplitRunner::StopForClose(bool& Cancel, std::string& SaveStateFile) {
    // With no closePending hook, a close never stops the split.
    if (!hooks_.closePending || !hooks_.closePending()) return false;
    Cancel = true;
    // An empty state file tells the splitter to stop without writing a task.
    SaveStateFile.clear();
    return true;
}

void SplitRunner::SplitInterval(int32_t PBCurrent, int32_t FragPercent, bool& Cancel,
                                std::string& SaveStateFile) {
    plugins_.BroadcastPluginEvent(PLUGIN_EVT_SPLIT_PROGRESS);
    // The percentages are narrowed to int16_t; the bars expect 0 to 100.
    panel_.SetPB1Percent(static_cast<int16_t>(PBCurrent));
    panel_.SetPB2Percent(static_cast<int16_t>(FragPercent));
    AnswerInterval(Cancel, SaveStateFile);
    // Once any callback sets Cancel, stopAsked_ stays true for the rest of the run.
    stopAsked_ = stopAsked_ || Cancel;
}

void SplitRunner::RequireNextDisk(int32_t& DiskNumber, bool& Cancel, std::string& SaveStateFile) {
    AnswerDiskRequest(DiskNumber, Cancel, SaveStateFile);
    stopAsked_ = stopAsked_ || Cancel;
}

void SplitRunner::NotEnoughDiskSpace(bool& Cancel, std::string& SaveStateFile) {
    AnswerNoRoom(Cancel, SaveStateFile);
    stopAsked_ = stopAsked_ || Cancel;
}

void SplitRunner::AnswerInterval(bool& Cancel, std::string& SaveStateFile) {
    // Returns at once unless a close is pending (StopForClose has already set Cancel) or the
    // panel's cancel button was clicked.
    if (StopForClose(Cancel, SaveStateFile) || !panel_.CancelClicked()) return;
    switch (AskCancelQuestion()) {
    case Answer::Yes:
        AskSaveProgressName(Cancel, SaveStateFile);
        // When the user refuses to keep the temporary source, Cancel comes back false and the
        // split goes on, so the button is shown again.
        if (!Cancel) panel_.SetCancelVisible(true);
        break;
    case Answer::No:
        Cancel = true;
        SaveStateFile.clear();
        break;
    // Cancel on the question leaves Cancel as it came in and the split carries on.
    default: panel_.SetCancelVisible(true); break;
    }
}

void SplitRunner::AnswerDiskRequest(int32_t& DiskNumber, bool& Cancel, std::string& SaveStateFile) {
    while (true) {
        if (StopForClose(Cancel, SaveStateFile)) return;
        // A null windows_ counts as a refused disk and leads to the cancel question.
        Cancel = windows_ == nullptr || !windows_->RequestDisk(DiskNumber);
        if (!Cancel) return;
        switch (AskCancelQuestion()) {
        case Answer::Yes:
            AskSaveProgressName(Cancel, SaveStateFile);
            // A chosen save, or a name prompt the user backed out of, stops here; refusing to keep
            // the temporary source loops back to ask for the disk again.
            if (Cancel) return;
            break;
        case Answer::No:
            Cancel = true;
            SaveStateFile.clear();
            return;
        // Carrying on means asking for the disk again.
        default: Cancel = false; break;
        }
    }
}

void SplitRunner::AnswerNoRoom(bool& Cancel, std::string& SaveStateFile) {
    if (StopForClose(Cancel, SaveStateFile)) return;
    if (AskToFormat()) {
        // After formatting, Cancel false lets the splitter retry on the formatted disk.
        if (hooks_.formatDrive) hooks_.formatDrive(splitter_.DestinationFolder());
        Cancel = false;
        return;
    }
    Cancel = true;
    switch (AskCancelQuestion()) {
    case Answer::Yes: AskSaveProgressName(Cancel, SaveStateFile); break;
    case Answer::No:
        Cancel = true;
        SaveStateFile.clear();
        break;
    // Cancel on the question means carry on splitting.
    default: Cancel = false; break;
    }
}

void SplitRunner::AskSaveProgressName(bool& Cancel, std::string& SaveStateFile) {
    // Cancel true means stop; it is cleared only when saving is given up to avoid keeping a
    // temporary source.
    Cancel = true;
    const std::string folder = UnfinishedTasksFolder();
    // A resumed split may be saved again under its own task's name.
    const TaskNameAnswer name = AskTaskName({folder, "Unnamed Split", splitter_.ResumedTask()});
    SaveStateFile = name.path;
    // An empty name leaves Cancel true and no file, so the split stops without saving.
    if (SaveStateFile.empty()) return;
    // The stored name differs from the split file's own name only when a temporary archive or
    // encrypted copy is being split; a plain single file skips the warning.
    if (splitter_.FilenameToStore != StripFolder(splitter_.BigFile()) && !KeepTemporarySource()) {
        // The split goes on and nothing is saved.
        Cancel = false;
        SaveStateFile.clear();
        return;
    }
    // Recorded only when a save will really be written; EndOf and TaskNotSaved read it.
    taskFile_ = SaveStateFile;
}

// The saved task needs the temporary file being split: the warning, and on OK the file is
// taken out of the register so that the clean-up leaves it. False on Cancel.
bool SplitRunner::KeepTemporarySource() {
    const std::string text =
        "In order to later resume this split operation, Kestrelbinder must keep a " +
        FormatByteSize(splitter_.BigFileLength()) +
        " file in your temporary directory. This contains the source data after various "
        "processing such as compression or encryption has been applied. The Disk Cleanup Wizard "
        "that comes with certain versions of Windows, and also some other programs, may remove "
        "this file to reclaim disk space. Please do not rely too much on the resume feature "
        "working if you think you may have such software running. \r\rFor your information the "
        "filename Kestrelbinder needs to keep is: " +
        splitter_.BigFile();
    // Anything but OK gives false, so the caller carries on splitting without a save.
    if (MsgBox(text, mb::OKCancel | mb::Exclamation, "Warning: Temporary files") != Answer::OK)
        return false;
    // The key that holds the file being split: a stale "EncArchive" of an earlier run must not
    // be kept while the real source is deleted.
    TempManager& temp = TempManager::Instance();
    for (const char* key : {"EncArchive", "Archive"}) {
        try {
            // Anything thrown while looking up a key just moves on to the next key.
            if (temp.GetTempFilePath(key) != splitter_.BigFile()) continue;
            temp.UnmarkTempFile(key);
            unmarkedKey_ = key;
            break;
        } catch (...) {
        }
    }
    // Also true when no key held the file; then nothing is unmarked.
    return true;
}

}  // namespace kb
