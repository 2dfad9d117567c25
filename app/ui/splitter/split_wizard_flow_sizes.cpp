// The piece-size stage and the options that switch controls on and off: how the stage's
// choices become the splitter's sizes, and the checks on the numbers people type.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/core/active_splitter.h"
#include "app/core/fatal_error.h"
#include "app/core/kb_error.h"
#include "app/core/piece_limits.h"
#include "app/core/prompter.h"
#include "app/core/text.h"
#include "app/pluginhost/plugin_rows.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/pluginhost/plugin_tables.h"
#include "app/ui/splitter/size_units.h"
#include "app/ui/splitter/split_wizard_flow.h"
#include "app/ui/splitter/typed_number.h"

namespace kb {

namespace {

// Typed amounts far past any size still make a byte count; the splitter clamps it.
int64_t Bytes(double amount) {
    // 9e18 is below the largest int64 (about 9.22e18), so llround cannot overflow. For example,
    // 1e19 becomes 9e18.
    constexpr double kLimit = 9.0e18;
    if (amount >= kLimit) return static_cast<int64_t>(kLimit);
    if (amount <= -kLimit) return -static_cast<int64_t>(kLimit);
    return std::llround(amount);
}

// Why no encryptor can be chosen. An encryptor that is installed but switched off is enabled
// on the plug-in manager's page; only when none is installed must the user fetch one.
std::string NoEncryptorText(const PluginRows& rows) {
    // Collects the unticked rows whose type text is the encryptor's. One name gives the singular
    // sentence; two or more are joined with ", " and give the plural one.
    std::vector<std::string> off;
    for (int n = 1; n <= rows.Count(); ++n)
        if (!rows.Ticked(n) && rows.Row(n).typeText == PluginTypeText(PLUGIN_TYPE_ENCRYPTOR))
            off.push_back("\"" + rows.Row(n).text + "\"");
    if (off.empty())
        return "There are no encryption plug-ins installed and enabled. Please obtain one from "
               "the Kestrelbinder web site and install it through the plug-in manager.";
    std::string names = off[0];
    for (size_t i = 1; i < off.size(); ++i) names += ", " + off[i];
    return "There are no encryption plug-ins enabled. " +
           (off.size() == 1 ? "The encryptor " + names + " is installed but disabled: tick it"
                            : "The encryptors " + names + " are installed but disabled: tick one") +
           " on the Plugins page of the Configuration tab (the plug-in manager) to enable it.";
}

}  // namespace

// The steps run in this order because SetFirstPieceSize may subtract from the size that
// SetSizeFromOption just set, and the piece count is read only after both. `sector` tells
// FatalErrorBox which step threw, for example 2 for the Overflow raised when the number of pieces
// typed does not fit.
void SplitWizardFlow::SetFragSizeFromSplitWiz() {
    int sector = 0;
    try {
        sector = 1;
        splitter_.FragNamingTemplate = size.namingTemplate;
        sector = 2;
        SetSizeFromOption();
        sector = 3;
        SetFirstPieceSize();
        sector = 4;
        size.numPieces = std::to_string(splitter_.FragsNeeded());
    } catch (...) {
        FatalErrorBox("SetFragSizeFromSplitWiz()", sector);
    }
}

void SplitWizardFlow::SetSizeFromOption() {
    switch (size.mode) {
    case SizeMode::NumPieces: {
        // The typed count is rounded to a whole number. Anything outside the int32 range throws.
        // The resulting piece size is then shown in the custom size fields.
        const double typed = std::nearbyint(LeadingNumber(size.numPieces));
        if (typed > 2147483647.0 || typed < -2147483648.0) throw KbError(err::Overflow, "frmMain");
        const int32_t n = static_cast<int32_t>(typed);
        splitter_.SetFragsNeeded(n);
        ShowSizeByDisplayRule(splitter_.FragmentSize());
        splitter_.SpanDisks = false;
        break;
    }
    case SizeMode::Preset:
        // An out-of-range preset index leaves the splitter's size unchanged, but the size is still
        // shown.
        if (size.preset >= 0 && size.preset < std::ssize(kSizePresets))
            splitter_.SetFragmentSize(kSizePresets[static_cast<size_t>(size.preset)].bytes);
        else
            MsgBox("The size of the selected preset is unknown!", mb::OKOnly | mb::Critical,
                   "Unable to set fragment size");
        ShowSizeByDisplayRule(splitter_.FragmentSize());
        splitter_.SpanDisks = dest.toDisks;
        break;
    case SizeMode::Custom:
        // An unknown unit index leaves the splitter untouched. Otherwise the box is rewritten from
        // the size read back from the splitter, so any change the splitter made appears in the
        // box.
        if (const std::optional<SizeUnit> unit = UnitAt(size.customUnit)) {
            const int64_t factor = BytesPer(*unit);
            const double amount = WholeNumber(size.customSize).value_or(0);
            splitter_.SetFragmentSize(Bytes(amount * static_cast<double>(factor)));
            size.customSize = NumberText(static_cast<double>(splitter_.FragmentSize()) /
                                         static_cast<double>(factor));
        }
        splitter_.SpanDisks = dest.toDisks;
        break;
    case SizeMode::FillDisk:
        // Spanning is set before the size is taken from the disk.
        splitter_.SpanDisks = true;
        splitter_.SetFragmentSizeToDiskSize();
        break;
    case SizeMode::None: break;
    }
}

void SplitWizardFlow::SetFirstPieceSize() {
    if (!size.firstOverride) {
        splitter_.SetDifferentSizeAtStart(false);
        return;
    }
    splitter_.SetDifferentSizeAtStart(true);
    const std::optional<FirstPieceChoice> choice =
        first_piece::ChoiceAt(size.firstUnit, dest.toDisks);
    // When the unit index matches no choice, different-size mode stays on but the first size is
    // not changed.
    if (!choice) return;
    // An amount that is not a number counts as nothing, so the sizes stay computable.
    const double amount = WholeNumber(size.firstSize).value_or(0);
    const double bytes = amount * static_cast<double>(BytesPer(choice->unit));
    // "Absolute" sets the first piece's size outright. Any other meaning subtracts the amount,
    // times its unit, from the main piece size.
    if (choice->meaning == FirstPieceMeaning::Absolute)
        splitter_.SetFragmentSizeAtStart(Bytes(bytes));
    else splitter_.SetFragmentSizeAtStart(splitter_.FragmentSize() - Bytes(bytes));
}

// Uses the largest unit in which the size is still at least 4096 of that unit, and integer
// division drops the remainder. For example, 3000 bytes stays in bytes and is shown as 3000.
void SplitWizardFlow::ShowSizeByDisplayRule(int64_t s) {
    SizeUnit unit = SizeUnit::GB;
    if (s < 4096) unit = SizeUnit::Bytes;
    else if (s < 4096LL * 1024) unit = SizeUnit::KB;
    else if (s < 4096LL * 1024 * 1024) unit = SizeUnit::MB;
    size.customUnit = ListIndex(unit);
    size.customSize = std::to_string(s / BytesPer(unit));
}

// Reset shows the default preset without handing it to the splitter: the stages hand the size
// over on their way, and a default size must not fail for a source too large for it.
void SplitWizardFlow::ResetPieceSize() {
    size.mode = SizeMode::Preset;
    size.preset = kDefaultPreset;
    UpdatePieceSizeControls();
    ShowSizeByDisplayRule(kSizePresets[kDefaultPreset].bytes);
}

void SplitWizardFlow::UpdatePieceSizeControls() {
    // Number-of-pieces mode forces the first-piece override off, so the first size box, which
    // follows the override, is disabled as well.
    if (size.mode == SizeMode::NumPieces) {
        size.firstOverride = false;
        size.firstOverrideEnabled = false;
    } else {
        size.firstOverrideEnabled = true;
    }
    size.formatWhenFillingDiskEnabled = size.mode == SizeMode::FillDisk;
    size.firstSizeEnabled = size.firstOverride;
    size.customSizeEnabled = size.mode == SizeMode::Custom;
    size.numPiecesTextEnabled = size.mode == SizeMode::NumPieces;
    size.presetEnabled = size.mode == SizeMode::Preset;
}

void SplitWizardFlow::RefreshSplitOptionControls() {
    cmpEnc.passwordEnabled = cmpEnc.encryptionEnabled;
    range.singleEnabled = range.mode == RangeMode::Single;
    range.rangeEnabled = range.mode == RangeMode::Range;
    range.extraFilesListEnabled = range.extraFilesOn;
    // FillEncryptorList can turn useEnc off when no encryptor exists, so the enabled flags are
    // read only after it runs.
    if (cmpEnc.useEnc) FillEncryptorList();
    cmpEnc.encryptionEnabled = cmpEnc.useEnc;
    cmpEnc.passwordEnabled = cmpEnc.encryptionEnabled;
    // With encryption off, the list is emptied and has no selection.
    if (!cmpEnc.encryptionEnabled) {
        cmpEnc.encryptionTypes.clear();
        cmpEnc.encryptionIndex = -1;
    }
}

void SplitWizardFlow::FillEncryptorList() {
    cmpEnc.encryptionTypes.clear();
    cmpEnc.encryptionIndex = -1;
    for (int16_t slot = 0; slot < plugins_.PluginCount; ++slot) {
        if (!plugins_.PluginList.Ticked(slot + 1)) continue;
        int32_t type = 0;
        plugins_.SendPluginCommand(slot, PLUGIN_CMD_GET_TYPE, type);
        if (type != PLUGIN_TYPE_ENCRYPTOR) continue;
        cmpEnc.encryptionTypes.push_back(plugins_.GetPluginString(slot, PLUGIN_CMD_GET_NAME));
        // The last-used encryptor is selected again. With duplicate names the last match wins, and
        // with no match the first entry is selected.
        if (cmpEnc.encryptionTypes.back() == LastEncryptionType)
            cmpEnc.encryptionIndex = static_cast<int>(cmpEnc.encryptionTypes.size()) - 1;
    }
    if (cmpEnc.encryptionTypes.empty()) {
        // With nothing found, encryption is switched off and the selection stays at -1.
        MsgBox(NoEncryptorText(plugins_.PluginList), mb::OKOnly | mb::Exclamation,
               "No encryptors available");
        cmpEnc.useEnc = false;
    } else if (cmpEnc.encryptionIndex < 0) {
        cmpEnc.encryptionIndex = 0;
    }
    // Records the selected name as LastEncryptionType. With encryption switched off above, this
    // returns without doing anything.
    cmbEncryptionType_Change();
}

void SplitWizardFlow::optPresetSize_Click() {
    UpdatePieceSizeControls();
    SetFragSizeFromSplitWiz();
}

void SplitWizardFlow::optCustomSize_Click() {
    UpdatePieceSizeControls();
    SetFragSizeFromSplitWiz();
}

void SplitWizardFlow::optCustomNumPieces_Click() { UpdatePieceSizeControls(); }

void SplitWizardFlow::optFillDisk_Click() {
    // A tag that is not a number reads as 0. Sizes above 5242880 bytes are shown in MB and the
    // rest in KB, both truncated. The splitter's size is not changed here.
    const int64_t d = std::atoll(size.fillDiskTag.c_str());
    if (d > 5242880) {
        size.customSize = std::to_string(d / BytesPer(SizeUnit::MB));
        size.customUnit = ListIndex(SizeUnit::MB);
    } else {
        size.customSize = std::to_string(d / BytesPer(SizeUnit::KB));
        size.customUnit = ListIndex(SizeUnit::KB);
    }
    UpdatePieceSizeControls();
}

void SplitWizardFlow::chkFirstOverride_Click() { UpdatePieceSizeControls(); }

void SplitWizardFlow::cmbPreset_Click() {
    // A missing formLoading hook counts as not loading.
    if (!(hooks_.formLoading && hooks_.formLoading())) SetFragSizeFromSplitWiz();
}

void SplitWizardFlow::cmbCustSizeUnits_Change() {
    if (const std::optional<SizeUnit> unit = UnitAt(size.customUnit)) {
        // Converts the current piece size into the new unit, rounded to four decimals. The
        // fraction is then cut off, and "0" becomes "1": half a unit gives "0.5", then "0", then
        // "1". The result is handed back to the splitter.
        const double shown = std::round(static_cast<double>(splitter_.FragmentSize()) /
                                        static_cast<double>(BytesPer(*unit)) * 10000.0) /
                             10000.0;
        std::string text = NumberText(shown);
        text = text.substr(0, text.find('.'));
        size.customSize = text == "0" ? "1" : text;
    }
    SetFragSizeFromSplitWiz();
}

void SplitWizardFlow::txtFragNamingTemplate_Change() {
    // The example uses piece number 5.
    size.templateExample = ExpandNamingTemplate(splitter_.FilenameToStore, 5, size.namingTemplate);
}

bool SplitWizardFlow::txtCustomSize_Validate() {
    int sector = 0;
    try {
        sector = 1;
        // The checks run in order: not a number, not positive, then above the maximum. Each
        // failure shows its message and returns false, which keeps the focus in the box.
        const std::optional<double> typed = WholeNumber(size.customSize);
        if (!typed) {
            MsgBox("Please enter a numeric value", mb::OKOnly | mb::Exclamation, "Invalid size");
            return false;
        }
        sector = 2;
        if (LeadingNumber(size.customSize) <= 0) {
            MsgBox("The minimum size supported is " + FormatByteSize(MinFragSizeSupported()),
                   mb::OKOnly | mb::Exclamation, "Invalid size");
            return false;
        }
        sector = 3;
        if (*typed > static_cast<double>(MaxFragSizeSupported())) {
            MsgBox("The maximum size supported is " + FormatByteSize(MaxFragSizeSupported()),
                   mb::OKOnly | mb::Exclamation, "Invalid size");
            return false;
        }
        return true;
    } catch (...) {
        FatalErrorBox("txtCustomSize_Validate", sector);
    }
}

bool SplitWizardFlow::txtFragNamingTemplate_Validate() {
    switch (NamingTemplateFault(size.namingTemplate)) {
    case TemplateFault::None: return true;
    case TemplateFault::NoNumber:
        MsgBox("You must use either %n or %N somewhere in the template!", mb::OKOnly | mb::Critical,
               "Invalid template");
        break;
    case TemplateFault::Slash:
        MsgBox(
            "You may not include the '/' character in the template: the fragments are all "
            "written into the destination folder.",
            mb::OKOnly | mb::Critical, "Invalid template");
        break;
    }
    return false;
}

bool SplitWizardFlow::txtSeriesName_Validate(const std::string& text) {
    // Any '.' rejects the name.
    if (text.find('.') == std::string::npos) return true;
    MsgBox(
        "You may not include the '.' character. Filename extensions are automatically "
        "generated based on the fragment name template set on the configuration page.");
    return false;
}

bool SplitWizardFlow::PieceNumber_Validate(PieceSpinner& box) {
    // The message quotes the range's outer bounds, but clamping uses this box's own bounds. For
    // example, with bounds 1 to 8, typing 12 gives the text "8" and the value 8.
    if (!WholeNumber(box.text)) {
        MsgBox("Please enter a numeric number between " + std::to_string(range.from.lower) +
                   " and " + std::to_string(range.to.upper) + ".",
               mb::OKOnly | mb::Critical, "Invalid piece number");
        return false;
    }
    if (LeadingNumber(box.text) < box.lower) box.text = std::to_string(box.lower);
    if (LeadingNumber(box.text) > box.upper) box.text = std::to_string(box.upper);
    box.value = static_cast<int32_t>(std::nearbyint(LeadingNumber(box.text)));
    return true;
}

void SplitWizardFlow::optMakeFrags_Click() { RefreshSplitOptionControls(); }

void SplitWizardFlow::udFragRangeFrom_Change() {
    // "To" can never be below "From". For example, from 4 and to 2 makes to 4, and its text
    // becomes "4".
    range.to.lower = range.from.value;
    KeepInBounds(range.to);
}

// A spinner's bounds carry its value along, and its box always shows that value.
void KeepInBounds(PieceSpinner& s) {
    const int32_t v = std::max(s.lower, std::min(s.value, s.upper));
    // The text is rewritten only when clamping changed the value, so text that is already in
    // bounds is left as typed.
    if (v == s.value) return;
    s.value = v;
    s.text = std::to_string(v);
}

}  // namespace kb
