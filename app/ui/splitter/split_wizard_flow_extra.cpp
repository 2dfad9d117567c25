// The sixth stage's extra files: which generator plug-ins are offered, and how much room their
// files take on the first disk.
#include <string>

#include "app/core/active_splitter.h"
#include "app/core/prompter.h"
#include "app/pluginhost/include/kb_plugin.h"
#include "app/pluginhost/kbplugin.h"
#include "app/pluginhost/plugin_rows.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/pluginhost/plugin_text.h"
#include "app/ui/splitter/split_wizard_flow.h"

namespace kb {

namespace {

// Room left beside each generator's own count.
constexpr int64_t kGeneratorMargin = 5120;

// Row keys are built as "P" plus the slot number in optExtraFilesOn_Click, so dropping the first
// character gives the slot back: "P3" gives 3.
int16_t SlotOfRow(const ExtraFileRow& row) {
    return static_cast<int16_t>(std::stoi(row.key.substr(1)));
}

}  // namespace

// Rebuilds the offered list from scratch on every call. RefreshSplitOptionControls runs first, so
// the list's enabled state starts out following extraFilesOn and is switched on below only when
// something is offered.
void SplitWizardFlow::optExtraFilesOn_Click() {
    RefreshSplitOptionControls();
    range.extraFiles.clear();
    const bool bare = cmpEnc.fileFormatting == 1;
    for (int16_t slot = 0; slot < plugins_.PluginCount; ++slot) {
        // Plug-in list rows are numbered from 1 while slots start at 0, so slot s is row s + 1.
        if (!plugins_.PluginList.Ticked(slot + 1)) continue;
        int32_t type = 0;
        plugins_.SendPluginCommand(slot, PLUGIN_CMD_GET_TYPE, type);
        // Extra-file makers are always offered. Script and exe makers are offered only when
        // fileFormatting is 1, the same value at which optFileFormatting_Click turns encryption
        // off.
        const bool offered =
            type == PLUGIN_TYPE_EXTRA_FILE_MAKER ||
            (bare && (type == PLUGIN_TYPE_SCRIPT_MAKER || type == PLUGIN_TYPE_EXE_MAKER));
        if (offered)
            range.extraFiles.push_back({"P" + std::to_string(slot),
                                        plugins_.GetPluginString(slot, PLUGIN_CMD_GET_NAME),
                                        false});
    }
    if (!range.extraFiles.empty()) {
        range.extraFilesListEnabled = true;
        return;
    }
    MsgBox(
        "There are no suitable generator plug-ins installed and enabled. Please obtain one from "
        "the Kestrelbinder web site and install it through the plug-in manager.",
        mb::OKOnly | mb::Exclamation, "No generators available");
    // With nothing to offer, the option switches itself off and falls back to the "nothing"
    // choice, which clears the list and the tag.
    range.extraFilesOn = false;
    optExtraFilesNothing_Click();
}

void SplitWizardFlow::optExtraFilesNothing_Click() {
    // Replaces any reduced first-piece size that lvExtraFilesList_Click stored in the tag.
    range.extraFilesTag = "0";
    range.extraFiles.clear();
    RefreshSplitOptionControls();
}

void SplitWizardFlow::RefreshExtraFilesOptions() {
    if (range.extraFilesOn) optExtraFilesOn_Click();
    RefreshSplitOptionControls();
}

// Adds up what the ticked generators will write, each with its margin; false when one fails.
// The list and the wizard's buttons are off meanwhile, so that no click starts anything while
// a plug-in works.
bool SplitWizardFlow::AskGeneratedSizes(int64_t& total) {
    // The list's enabled state and the navigation settings are saved here and restored below
    // whether or not a plug-in fails.
    const bool listWas = range.extraFilesListEnabled;
    range.extraFilesListEnabled = false;
    const SplitNavSettings navWas = nav;
    LockButtons(true);
    PluginTextArg stored(splitter_.FilenameToStore);
    int32_t produced = 0;
    bool ok = true;
    for (const ExtraFileRow& row : range.extraFiles) {
        if (!row.ticked) continue;
        // A fresh count is handed over by address for each generator, so a value one plug-in
        // writes there does not reach the next one.
        int32_t count = splitter_.FragsNeeded();
        int32_t zero = 0;
        if (plugins_.CallPluginMain(SlotOfRow(row), PLUGIN_CMD_GET_GENERATED_SIZE, stored.Var(),
                                    &count, &zero, &produced) != PLUGIN_OK) {
            ok = false;
            break;
        }
        // Adds to what the caller passed in. For example, two ticked generators reporting 10000
        // and 0 bytes add 10000 + 5120 + 0 + 5120 = 20240.
        total += produced + kGeneratorMargin;
    }
    range.extraFilesListEnabled = listWas;
    nav = navWas;
    // The restored buttons are shown at once, because this runs inside a long handler.
    if (hooks_.applyNav) hooks_.applyNav();
    if (!ok)
        MsgBox("A generator is not working correctly. You are recommended to disable it.",
               mb::OKOnly | mb::Critical, "Generator problem");
    return ok;
}

// When splitting to disks, the first piece is shrunk by the generators' room only long enough to
// count the pieces. The splitter then gets the original size back, and the reduced size is kept
// only in the tag. If a generator fails, the method returns before anything has changed.
void SplitWizardFlow::lvExtraFilesList_Click() {
    int32_t n = splitter_.FragsNeeded();
    if (dest.toDisks) {
        const int64_t first = splitter_.FragmentSizeAtStart();
        const int32_t count = splitter_.FragsNeeded();
        int64_t total = 0;
        if (!AskGeneratedSizes(total)) return;
        // For example, a first piece of 1457664 bytes with 20240 bytes of generated files becomes
        // 1437424.
        const int64_t reduced = first - total;
        int64_t applied = reduced;
        splitter_.SetFragmentSizeAtStart(applied);
        range.extraFilesTag = std::to_string(reduced);
        n = splitter_.FragsNeeded();
        if (count < n)
            MsgBox(
                "Warning: Due to the space taken up by the generated files, an extra disk will "
                "be required",
                mb::OKOnly | mb::Exclamation, "Warning");
        applied = first;
        splitter_.SetFragmentSizeAtStart(applied);
    }
    extraFilesCaption = "The selected file(s) will be split into " + std::to_string(n) +
                        " pieces. Which ones do you wish to create?";
    // All three spinners are capped at the piece count. The "to" spinner's lower bound and value
    // are then pulled into line by udFragRangeFrom_Change.
    for (PieceSpinner* s : {&range.single, &range.from, &range.to}) s->upper = n;
    KeepInBounds(range.single);
    KeepInBounds(range.from);
    udFragRangeFrom_Change();
}

}  // namespace kb
