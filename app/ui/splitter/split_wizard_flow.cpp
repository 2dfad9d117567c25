/*
 * Holds the splitter wizard's state and decides each step: the stage settings, the navigation
 * flags and SplitWizStage. Stages are numbered 1 to 6 for intro, source, compression and
 * encryption, destination, piece size and piece range. Next and Back move one stage at a time by
 * hiding one frame and showing another through Show, while Reset returns to stage 1 using the
 * hooks' default folders and template. Steps write their choices into ActiveSplitter, and the last
 * one starts the split through a hook and then resets. The page stores its widgets into these
 * fields before each handler and loads them afterwards, so handlers only change fields.
 */
#include "app/ui/splitter/split_wizard_flow.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "app/core/active_splitter.h"
#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/prompter.h"
#include "app/core/system_queries.h"
#include "app/core/text.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/ui/splitter/size_units.h"
#include "app/ui/splitter/split_multi_source.h"

namespace kb {

namespace {

// A cleared default folder is stored as one blank.
bool HoldsMoreThanBlanks(const std::string& text) {
    return text.find_first_not_of(' ') != std::string::npos;
}

}  // namespace

SplitWizardFlow::SplitWizardFlow(ActiveSplitter& splitter, CommonDialogs& dialogs,
                                 SplitMultiSource& multi, PluginHost& plugins,
                                 SplitWizardHooks hooks)
    : splitter_(splitter),
      dialogs_(dialogs),
      multi_(multi),
      plugins_(plugins),
      hooks_(std::move(hooks)) {
    // The lists start in the user's home folder until a default folder moves them.
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the root folder.
    const std::string start = home != nullptr && *home != '\0' ? home : "/";
    single.drive = dest.drive = VolumeOf(start);
    single.folder = single.filePath = start;
    dest.Open(start);
}

void SplitWizardFlow::cmdSplitWizNext_Click() {
    // Any Next press marks the wizard as in use and tells plugins of a page change, even when the
    // stage then refuses to move on.
    SplitWizInUse = true;
    plugins_.BroadcastPluginEvent(PLUGIN_EVT_WIZARD_PAGE);
    switch (SplitWizStage) {
    case 1: NextFromStage1(); break;
    case 2:
        Show(SplitFrame::SourceSingle, false);
        Show(SplitFrame::SourceMulti, false);
        Show(SplitFrame::FragSize, false);
        Show(SplitFrame::CmpEnc, true);
        SplitWizStage = 3;
        break;
    case 3: NextFromStage3(); break;
    case 4: NextFromStage4(); break;
    case 5: NextFromStage5(); break;
    case 6: NextFromStage6(); break;
    // An unknown stage number leaves everything as it is.
    default: break;
    }
}

void SplitWizardFlow::NextFromStage1() {
    Show(SplitFrame::Intro, false);
    if (intro.multiFile) {
        Show(SplitFrame::SourceMulti, true);
        // Next starts enabled only when the chosen source has something to split: at least one row
        // in the multi list, or a file name in the single one.
        nav.nextEnabled = multi_.RowCount() > 0;
    } else {
        Show(SplitFrame::SourceSingle, true);
        nav.nextEnabled = !single.fileName.empty();
    }
    SplitWizStage = 2;
    nav.backEnabled = true;
}

void SplitWizardFlow::NextFromStage4() {
    Show(SplitFrame::SelDest, false);
    splitter_.SetDestinationFolder(dest.chosen);
    // When splitting to a folder, fill-disk is unavailable, a piece count may be asked for, and a
    // leftover FillDisk choice falls back to Preset. When splitting to disks, the split spans
    // them, pieces are sized to the disk and FillDisk is forced.
    if (!dest.toDisks) {
        size.fillDiskEnabled = false;
        size.numPiecesEnabled = true;
        if (size.mode == SizeMode::FillDisk) {
            size.mode = SizeMode::Preset;
            optPresetSize_Click();
        }
        size.firstOverrideCaption = "Use a different size for the first fragment:";
        RebuildFirstUnits(true);
    } else {
        size.fillDiskEnabled = true;
        size.numPiecesEnabled = false;
        splitter_.SpanDisks = true;
        splitter_.UseFreespaceInsteadOfTotalspace = dest.useFreespace;
        splitter_.SetFragmentSizeToDiskSize();
        // The disk size is kept as text in fillDiskTag, and stage 5 reads it back with atoll.
        size.fillDiskTag = std::to_string(splitter_.FragmentSize());
        size.mode = SizeMode::FillDisk;
        optFillDisk_Click();
        size.firstOverrideCaption = "Reserve some space on the first disk:";
        RebuildFirstUnits(false);
    }
    // A negative unit means none has been chosen yet, so KB is picked and its handler run.
    if (size.customUnit < 0) {
        size.customUnit = ListIndex(SizeUnit::KB);
        cmbCustSizeUnits_Change();
    }
    Show(SplitFrame::FragSize, true);
    SplitWizStage = 5;
    // The template and piece size are refreshed on entering stage 5, so its fields match the
    // splitter.
    txtFragNamingTemplate_Change();
    SetFragSizeFromSplitWiz();
}

void SplitWizardFlow::RebuildFirstUnits(bool folder) {
    // Both lists open on the same choice: a first piece 1 KB smaller, or 1 KB reserved.
    size.firstUnits = first_piece::Captions(!folder);
    size.firstUnit =
        first_piece::IndexOf({FirstPieceMeaning::SmallerThanPiece, SizeUnit::KB}, !folder);
}

bool SplitWizardFlow::NextFromStage5() {
    // A refusal returns false and leaves the wizard on stage 5. For example, with fillDiskTag
    // "1000" a piece size of 1200 is refused, as is a first piece over 1000 when the normal size
    // fits.
    SetFragSizeFromSplitWiz();
    if (dest.toDisks) {
        const int64_t disk = std::atoll(size.fillDiskTag.c_str());
        const char* refusal = nullptr;
        if (splitter_.FragmentSize() > disk)
            refusal =
                "The piece size you have selected will not fit on the disk. Use a piece "
                "size smaller than the disk or use the 'fill disk' option.";
        else if (splitter_.FragmentSizeAtStart() > disk)
            refusal =
                "You have set a too high value for the first piece. It will not fit on the "
                "disk. Use a piece size smaller than the disk or disable the option.";
        if (refusal != nullptr) {
            MsgBox(refusal, mb::OKOnly | mb::Critical, "Piece size too large");
            return false;
        }
    } else {
        const int64_t required = splitter_.DestinationSpaceRequired();
        // When splitting to a folder, the whole set must fit within the destination's capacity.
        if (required > GetDiskCapacity(splitter_.DestinationFolder())) {
            MsgBox(
                "There is not enough space on the selected drive for the finsihed fragment "
                "set. You need " +
                FormatByteSize(required) + " total space.");
            return false;
        }
    }
    // The template is copied before the name check, which tests piece names from 1 up to the
    // number of pieces needed.
    splitter_.FragNamingTemplate = size.namingTemplate;
    // Said here, where the template can still be changed; the split checks it again.
    const std::string tooLong = splitter_.PieceNameTooLong(1, splitter_.FragsNeeded());
    if (!tooLong.empty()) {
        MsgBox(tooLong, mb::OKOnly | mb::Critical, "Name too long");
        return false;
    }
    Show(SplitFrame::FragSize, false);
    Show(SplitFrame::FragRange, true);
    // Entering stage 6 runs the generator-list handler once, as a tick would.
    lvExtraFilesList_Click();
    SplitWizStage = 6;
    return true;
}

void SplitWizardFlow::NextFromStage6() {
    Show(SplitFrame::FragRange, false);
    // The spinners may hold anything their boxes were last given; the split only ever gets
    // piece numbers that exist.
    const int32_t count = std::max<int32_t>(1, splitter_.FragsNeeded());
    // clamp keeps a number within 1..count. For example, with 5 pieces a From of 0 becomes 1, a To
    // of 9 becomes 5, and a To of 2 after a From of 3 is raised to 3. When no pieces are needed,
    // count is 1.
    auto clamp = [count](int32_t v) { return std::min(std::max(v, 1), count); };
    switch (range.mode) {
    case RangeMode::All: splitter_.FragUseRange = false; break;
    case RangeMode::Range:
        splitter_.FragUseRange = true;
        splitter_.FragFirst = clamp(range.from.value);
        splitter_.FragLast = std::max(clamp(range.to.value), splitter_.FragFirst);
        break;
    case RangeMode::Single:
        splitter_.FragUseRange = true;
        splitter_.FragFirst = splitter_.FragLast = clamp(range.single.value);
        break;
    }
    // Asked before the split's panel, disk prompt and generators: on No the stage stays.
    std::optional<PieceNames> agreed = splitter_.ConfirmReplacingPieces();
    // Declining leaves stage 6 shown and SplitWizStage at 6.
    if (!agreed) {
        Show(SplitFrame::FragRange, true);
        return;
    }
    splitter_.ReplaceExistingPieces = std::move(*agreed);
    // Whether the split returns or throws, the replace list is cleared, the wizard is reset and
    // the front page is selected. An error then goes on to the page's Run.
    try {
        if (hooks_.splitFromWizard) hooks_.splitFromWizard();
    } catch (...) {
        splitter_.ReplaceExistingPieces.clear();
        cmdSplitWizReset_Click();
        if (hooks_.selectFrontPage) hooks_.selectFrontPage();
        throw;
    }
    // Left set when the split never started (the first disk abandoned).
    splitter_.ReplaceExistingPieces.clear();
    cmdSplitWizReset_Click();
    if (hooks_.selectFrontPage) hooks_.selectFrontPage();
}

void SplitWizardFlow::cmdSplitWizBack_Click() {
    plugins_.BroadcastPluginEvent(PLUGIN_EVT_WIZARD_PAGE);
    switch (SplitWizStage) {
    case 2:
        Show(SplitFrame::SourceSingle, false);
        Show(SplitFrame::SourceMulti, false);
        Show(SplitFrame::Intro, true);
        nav.backEnabled = false;
        nav.nextEnabled = true;
        break;
    case 3:
        Show(SplitFrame::CmpEnc, false);
        // Back from stage 3 returns to whichever source frame the intro chose.
        Show(intro.multiFile ? SplitFrame::SourceMulti : SplitFrame::SourceSingle, true);
        break;
    case 4:
        Show(SplitFrame::SelDest, false);
        Show(SplitFrame::CmpEnc, true);
        break;
    case 5:
        Show(SplitFrame::FragSize, false);
        Show(SplitFrame::SelDest, true);
        break;
    case 6:
        Show(SplitFrame::FragRange, false);
        Show(SplitFrame::FragSize, true);
        break;
    // Stage 1 has no Back, so returning here skips the decrement.
    default: return;
    }
    --SplitWizStage;
}

void SplitWizardFlow::cmdSplitWizReset_Click() {
    // Reset sets each field and then runs the matching click handler, so dependent fields follow
    // as if the user had chosen the default.
    ResetSourceAndOptions();
    ResetDestinationAndSizes();
    Show(SplitFrame::FragRange, false);
    range.mode = RangeMode::All;
    optMakeFrags_Click();
    SplitWizStage = 1;
    nav.backEnabled = false;
    nav.nextEnabled = true;
    nav.resetEnabled = true;
}

void SplitWizardFlow::ResetSourceAndOptions() {
    SplitWizInUse = false;
    Show(SplitFrame::Intro, true);
    intro.multiFile = false;
    Show(SplitFrame::SourceSingle, false);
    const std::string source = hooks_.defaultSource ? hooks_.defaultSource() : "";
    // A blank default such as "" or " " leaves the single-file lists where they are.
    if (HoldsMoreThanBlanks(source)) {
        single.drive = VolumeOf(source);
        single.folder = source;
        single.filePath = source;
        SingleSplitFile_PathChange();
    }
    Show(SplitFrame::SourceMulti, false);
    multi_.SetSeriesNameTag("0");
    multi_.RemoveAll();
    if (HoldsMoreThanBlanks(source)) {
        std::string folder = source;
        multi_.SetAddFileStart(RemoveTrailingBackslash(folder, true) + "/*.*");
    }
    Show(SplitFrame::CmpEnc, false);
    range.extraFilesOn = false;
    optExtraFilesNothing_Click();
    cmpEnc.fileFormatting = 0;
    optFileFormatting_Click(0);
    cmpEnc.useEnc = false;
    chkUseEnc_Click();
    cmpEnc.useCompression = false;
    chkUseCompression_Click();
    // The password is cleared after encryption is switched off.
    cmpEnc.password.clear();
}

void SplitWizardFlow::ResetDestinationAndSizes() {
    Show(SplitFrame::SelDest, false);
    const std::string destFolder = hooks_.defaultDest ? hooks_.defaultDest() : "";
    if (HoldsMoreThanBlanks(destFolder)) {
        dest.drive = VolumeOf(destFolder);
        dest.Open(destFolder);
    }
    dest.toDisks = false;
    optSplitToFolder_Click();
    Show(SplitFrame::FragSize, false);
    ResetPieceSize();
    size.firstOverride = false;
    chkFirstOverride_Click();
    const std::string startTemplate =
        hooks_.defaultNamingTemplate ? hooks_.defaultNamingTemplate() : "";
    // Only an empty template falls back to "%f - %n.frg"; unlike the folders, a blank-only
    // template is kept.
    size.namingTemplate = startTemplate.empty() ? "%f - %n.frg" : startTemplate;
    txtFragNamingTemplate_Change();
}

void SplitWizardFlow::cmdSplitWizHelp_Click() {
    if (hooks_.showHelpTopic) hooks_.showHelpTopic(13);
}

// This only marks the wizard as in use. Which source is chosen reaches the flow through the intro
// stage's store.
void SplitWizardFlow::optSplitMultiFile_Click() { SplitWizInUse = true; }

}  // namespace kb
