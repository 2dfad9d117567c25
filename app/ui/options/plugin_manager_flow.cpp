/*
 * Carries out the plug-in manager's actions on a PluginHost, taking 1-based rows and mapping each
 * to slot row - 1. Ticking a row checks compatibility and conflicts before enabling the plug-in,
 * then sends the enabled event and may hand window-message subclassing to that slot. Unticking is
 * refused while a call into the plug-in is under way; otherwise it undoes subclassing if the slot
 * held it and sends the disabled event. A tick that goes through saves the flag under the row's
 * tag and recomputes every row's compatibility, firing onChanged once for each row that changed.
 * The details for a row come back as text joined by carriage returns.
 */
#include "app/ui/options/plugin_manager_flow.h"

#include <filesystem>

#include "app/core/common_dialogs.h"
#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/prompter.h"
#include "app/core/text.h"
#include "app/pluginhost/kbplugin.h"
#include "app/pluginhost/plugin_autoload.h"
#include "app/pluginhost/plugin_list_file.h"
#include "app/pluginhost/plugin_rows.h"
#include "app/pluginhost/plugin_sys.h"
#include "app/pluginhost/plugin_tables.h"
#include "app/pluginhost/plugin_text.h"
#include "platform/program_folder.h"

namespace kb {

namespace {

constexpr char kCr = '\r';

// A row is valid only if it lies between 1 and Count(), so 0 (no selection) and stale rows are
// rejected.
bool ValidRow(const PluginHost& host, int row) {
    return row >= 1 && row <= host.PluginList.Count();
}

// Command 20: the plug-in's state and reason; a plug-in that does not answer counts as maybe.
int32_t CompatibilityState(PluginHost& host, int16_t slot, std::string& reason) {
    // The state starts at 0 and is replaced by PLUGIN_COMPAT_MAYBE on a negative return. The
    // reason text is read back whether or not the call succeeded.
    int32_t state = 0;
    float hostVersion = GetVersionNumber();
    PluginTextArg text;
    int32_t zero = 0;
    if (host.CallPluginMain(slot, PLUGIN_CMD_CHECK_COMPATIBILITY, &state, &hostVersion, text.Var(),
                            &zero) < 0)
        state = PLUGIN_COMPAT_MAYBE;
    reason = text.Text();
    return state;
}

// Only the yes or no answer is used; the conflicting slot and bits are discarded.
bool InConflict(PluginHost& host, int16_t slot) {
    int16_t conflictSlot = 0;
    int32_t bits = 0;
    return FindPluginConflict(host, slot, conflictSlot, bits);
}

void SendEnabledNow(PluginHost& host, int16_t slot) {
    // The enabled event carries a flag of -1 and three zero arguments.
    int32_t flag = -1, zero[3] = {0, 0, 0};
    host.CallPluginMain(slot, PLUGIN_EVT_ENABLED, &flag, &zero[0], &zero[1], &zero[2]);
}

// The folder the add dialog opens in: "Plugins", or the program folder while it is missing.
std::string PluginsFolder() {
    const std::string plugins = PluginFolder();
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path count as "not a directory"
    // instead of throwing.
    return std::filesystem::is_directory(plugins, ec) ? plugins : platform::ProgramFolder();
}

}  // namespace

bool PluginManagerFlow::RowBusy(int row) const {
    return ValidRow(plugins_, row) &&
           plugins_.Libraries.callUnderWay(static_cast<int16_t>(row - 1));
}

bool PluginManagerFlow::cmdAddPlugin_Click() {
    try {
        // A KbError from changing folder is caught here, so the add dialog still opens.
        ChangeToFolder(PluginsFolder());
    } catch (const KbError&) {
        // The dialog still opens; it starts wherever the preset name points.
    }
    const std::string folder = PluginsFolder();
    const std::optional<std::string> chosen =
        Dialogs().OpenFile({"", "Plugin DLLs|*.dll", 1, (folder == "/" ? "" : folder) + "/*.dll"});
    // A cancelled dialog gives an empty filename, which is still passed on. AddPluginToListView
    // reports success through result.
    std::string filename = chosen.value_or("");
    bool result = false;
    AddPluginToListView(plugins_, true, filename, false, result);
    return result;
}

void PluginManagerFlow::PluginList_ItemCheck(int row, bool ticked) {
    if (!ValidRow(plugins_, row)) return;
    const auto slot = static_cast<int16_t>(row - 1);
    PluginRow& r = plugins_.PluginList.Row(row);
    if (ticked) {
        std::string reason;
        // An incompatible plug-in is refused with its own reason appended to the message. The row
        // is set back to unticked and the function returns before the flag is saved or
        // compatibility is refreshed.
        if (CompatibilityState(plugins_, slot, reason) == PLUGIN_COMPAT_BAD) {
            MsgBox(
                "This plug-in cannot be enabled because it is incompatible with your version of "
                "Kestrelbinder. " +
                    reason,
                mb::Critical | mb::OKOnly, "Incompatibility detected");
            // Putting the model back to unticked is what lets the frame's redraw clear the check
            // box.
            plugins_.PluginList.SetTicked(row, false);
            return;
        }
        // A conflicting plug-in is refused the same way.
        if (InConflict(plugins_, slot)) {
            MsgBox(
                "This plug-in conflicts with another plug-in. It can not be enabled until the "
                "conflicts are resolved.",
                mb::Critical | mb::OKOnly, "Plugin Conflict");
            plugins_.PluginList.SetTicked(row, false);
            return;
        }
        plugins_.PluginList.SetTicked(row, true);
        SendEnabledNow(plugins_, slot);
        // If the plug-in asks for window messages, this slot becomes the subclassing slot and
        // replaces any earlier one.
        if ((PluginResourceMask(plugins_, slot) & PLUGIN_RES_WINDOW_MESSAGES) != 0)
            plugins_.SubclassPluginIndex = slot;
    } else {
        // While a call into the plug-in is under way the row stays ticked, and nothing is sent or
        // saved.
        if (RowBusy(row)) {
            plugins_.PluginList.SetTicked(row, true);
            return;
        }
        plugins_.PluginList.SetTicked(row, false);
        // Subclassing is turned off only if this slot is the one that holds it.
        if (slot == plugins_.SubclassPluginIndex)
            plugins_.DisableSubclassing(plugins_.MainWindowHandle());
        plugins_.SendPluginCommand(slot, PLUGIN_EVT_DISABLED);
    }
    // Saves the enabled state under the row's tag through r, the reference taken before the
    // branch.
    SetPluginListFlag(r.tag, ticked);
    RefreshCompatibility();
}

// Every row's compatibility column again, since a tick can start or end a conflict.
void PluginManagerFlow::RefreshCompatibility() {
    for (int row = 1; row <= plugins_.PluginList.Count(); ++row) {
        const auto slot = static_cast<int16_t>(row - 1);
        std::string reason;
        // A conflict is checked first, and the plug-in is asked only when there is none.
        // PluginList_ItemClick checks in the other order, so there a BAD answer wins over a
        // conflict.
        const int32_t state = InConflict(plugins_, slot)
                                  ? int32_t{PLUGIN_COMPAT_CONFLICT}
                                  : CompatibilityState(plugins_, slot, reason);
        PluginRow& r = plugins_.PluginList.Row(row);
        // Rows whose state has not changed are skipped, so onChanged fires only once for each
        // changed row.
        if (r.state == state) continue;
        r.state = state;
        r.compatText = PluginCompatText(state);
        r.compatIcon = PluginCompatImageKey(state);
        if (plugins_.PluginList.onChanged) plugins_.PluginList.onChanged();
    }
}

PluginManagerFlow::Details PluginManagerFlow::PluginList_ItemClick(int row) const {
    Details d;
    if (!ValidRow(plugins_, row)) {
        // An invalid row gives only this text; the other fields keep the defaults of Details.
        d.text = "Nothing selected.";
        return d;
    }
    const auto slot = static_cast<int16_t>(row - 1);
    d.text = plugins_.PluginList.Row(row).text;
    const std::string author = plugins_.GetPluginString(slot, PLUGIN_CMD_GET_AUTHOR);
    // The author, when present, goes on a second line, followed by a blank line. For a name N and
    // author A, the text so far is "N\rby A\r\r".
    if (!author.empty()) d.text += std::string(1, kCr) + "by " + author;
    d.text += std::string(2, kCr);
    std::string reason;
    int32_t state = CompatibilityState(plugins_, slot, reason);
    if (state != PLUGIN_COMPAT_BAD && InConflict(plugins_, slot)) state = PLUGIN_COMPAT_CONFLICT;
    // The plug-in's own reason is preferred, and the stock sentence for the state is used only
    // when the reason is empty.
    d.text += reason.empty() ? PluginCompatSentence(state) : reason;
    d.showPicture = true;
    // Configure is enabled only when the plug-in answers exactly 1.
    d.configurable = plugins_.SendPluginCommand(slot, PLUGIN_CMD_IS_CONFIGURABLE) == 1;
    return d;
}

void PluginManagerFlow::cmdConfigPlugin_Click(int row) {
    if (!ValidRow(plugins_, row) || RowBusy(row)) return;
    plugins_.SendPluginCommand(static_cast<int16_t>(row - 1), PLUGIN_CMD_CONFIGURE);
}

void PluginManagerFlow::cmdDelPlugin_Click(int row) {
    // Rows that are invalid or busy are ignored. Otherwise the plug-in is removed from the host
    // first, and then its row is removed from the list.
    if (!ValidRow(plugins_, row) || RowBusy(row)) return;
    RemovePluginFromList(plugins_, static_cast<int16_t>(row - 1), true);
    plugins_.PluginList.Remove(row);
}

}  // namespace kb
