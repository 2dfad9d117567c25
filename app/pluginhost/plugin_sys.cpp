/*
 * Implements PluginHost on top of the slot table in Libraries, keeping the occupied slots dense
 * from 0 with PluginCount as their number. Every plug-in call goes through CallPluginMain, which
 * hands the library the host's current callback. Each broadcast pushes its cursor on
 * runningBroadcasts_ for as long as it runs, and UnloadPluginSlot shifts every registered cursor
 * when the slots above the freed one move down. Subclassing installs PluginWindowProc as the main
 * window's message filter through PluginMainWindow and keeps the returned old handler in
 * OldWindowProc until DisableSubclassing removes it.
 */
#include "app/pluginhost/plugin_sys.h"

#include "app/core/debug_log.h"
#include "app/core/progress_view.h"
#include "app/core/prompter.h"

namespace kb {
namespace {

// The callback used before the main window sets one, and again after
// SetPluginHostCallback(nullptr): every request from a plug-in gets PLUGIN_CB_UNKNOWN_CODE back.
int32_t UnansweredCallback(int32_t, PluginBstr*, PluginBstr*, int32_t*, int32_t*) {
    return PLUGIN_CB_UNKNOWN_CODE;
}

}  // namespace

// Registers a broadcast's cursor for the scope of the broadcast. Broadcasts started from inside a
// handler end before the one that started them, so pop_back removes the cursor this object pushed.
class PluginHost::BroadcastRegistration {
public:
    BroadcastRegistration(std::vector<BroadcastCursor*>& running, BroadcastCursor& c)
        : running_(running) {
        running_.push_back(&c);
    }
    ~BroadcastRegistration() { running_.pop_back(); }
    BroadcastRegistration(const BroadcastRegistration&) = delete;
    BroadcastRegistration& operator=(const BroadcastRegistration&) = delete;

private:
    std::vector<BroadcastCursor*>& running_;
};

PluginHost::PluginHost() : hostCallback_(&UnansweredCallback) {}

// Example: a broadcast with next 3 and end 5 sees slot 1 unloaded; slots 2 to 4 become 1 to 3, and
// the cursor becomes next 2 and end 4, so the plug-in that was in slot 3 is still visited.
void PluginHost::FollowUnloadedSlot(int16_t slot) {
    for (BroadcastCursor* c : runningBroadcasts_) {
        if (slot < c->next) --c->next;
        if (slot < c->end) --c->end;
    }
}

void PluginHost::UseForPluginProgress(ProgressView& view) {
    if (view.ShowsPluginProgress()) PluginProgressPanel = &view;
}

void PluginHost::SetPluginHostCallback(PluginHostCallbackProc callback) {
    hostCallback_ = callback != nullptr ? callback : &UnansweredCallback;
}

int32_t PluginHost::CallPluginMain(int16_t slot, int32_t cmd, void* a1, void* a2, void* a3,
                                   void* a4) {
    return Libraries.callpluginmain(slot, cmd, hostCallback_, a1, a2, a3, a4);
}

void PluginHost::InitPluginSystem() {
    PluginCount = 0;
    Libraries.init();
}

int16_t PluginHost::LoadPluginSlot(const std::string& path) {
    if (PluginCount >= kbplugin::kSlotCount) {
        MsgBox("Out of plugin sockets", mb::Critical | mb::OKOnly, "Plugin Error");
        return -1;
    }
    // A NUL inside the path would load some other file than the one named.
    if (path.find('\0') != std::string::npos) return -1;
    const int32_t slot = Libraries.loadplugin(path.c_str());
    // Clamps a failure code below the 16-bit range so it stays negative when narrowed.
    if (slot < 0) return slot < INT16_MIN ? INT16_MIN : static_cast<int16_t>(slot);
    const int16_t before = PluginCount;
    ++PluginCount;
    // The slot table is no longer dense: nothing the host keeps per slot can be trusted.
    if (slot != before) EndProgram();
    return static_cast<int16_t>(slot);
}

int32_t PluginHost::SendPluginCommand(int16_t slot, int32_t command, int32_t& a1) {
    int32_t zero[3] = {0, 0, 0};
    return CallPluginMain(slot, command, &a1, &zero[0], &zero[1], &zero[2]);
}

int32_t PluginHost::SendPluginCommand(int16_t slot, int32_t command) {
    int32_t zero = 0;
    return SendPluginCommand(slot, command, zero);
}

void PluginHost::UnloadPluginSlot(int16_t slot) {
    if (slot < 0 || slot >= PluginCount) return;
    // The plug-in gets 314 while it still sits in its slot, before the library is released.
    SendPluginCommand(slot, PLUGIN_EVT_DISABLED);
    if (SubclassPluginIndex == slot) {
        DisableSubclassing(MainWindowHandle());
        SubclassPluginIndex = 0;
    }
    Libraries.unloadplugin(slot);
    --PluginCount;
    Libraries.reorgplugins(slot);
    // The receiver above the freed slot moves down with its plug-in, as the slot table does after
    // reorgplugins.
    if (SubclassPluginIndex > slot) --SubclassPluginIndex;
    FollowUnloadedSlot(slot);
}

void PluginHost::ShutdownAllPlugins() {
    DebugLog("ShutdownAllPlugins() called");
    for (int16_t i = 0; i < PluginCount; ++i) Libraries.unloadplugin(i);
}

void PluginHost::BroadcastPluginEvent(int32_t code, void* a1, void* a2, void* a3, void* a4) {
    // The end is fixed when the broadcast starts, so a plug-in loaded by a handler does not get
    // this event.
    BroadcastCursor cursor{0, PluginCount};
    BroadcastRegistration registered(runningBroadcasts_, cursor);
    while (cursor.next < cursor.end) {
        // next moves past the slot before the call, so unloading the current slot from its own
        // handler steps the cursor back onto the plug-in that moves into it.
        const int16_t i = cursor.next++;
        if (Libraries.isEnabled(i) != 0) CallPluginMain(i, code, a1, a2, a3, a4);
    }
}

void PluginHost::BroadcastPluginEvent(int32_t code) {
    // Each of the four records is a 16-bit integer 0.
    PluginVariant v[4] = {};
    for (PluginVariant& x : v) {
        x.vt = PLUGIN_VT_I2;
        x.value.iVal = 0;
    }
    BroadcastPluginEvent(code, &v[0], &v[1], &v[2], &v[3]);
}

std::string PluginHost::GetPluginString(int16_t slot, int32_t command) {
    PluginTextArg text;
    int32_t zero[3] = {0, 0, 0};
    CallPluginMain(slot, command, text.Var(), &zero[0], &zero[1], &zero[2]);
    std::string result = text.Text();
    TrimAtNullInPlace(result);
    return result;
}

int32_t PluginHost::GetPluginEncryptionID(int16_t slot) {
    int32_t id = 0;
    SendPluginCommand(slot, PLUGIN_CMD_GET_ENCRYPTION_ID, id);
    return id;
}

int32_t PluginHost::MainWindowHandle() {
    return PluginMainWindow != nullptr ? PluginMainWindow->MainWindowHandle() : 0;
}

void PluginHost::EnableSubclassing(int32_t windowHandle) {
    DebugLog("Enabling subclassing");
    if (PluginMainWindow == nullptr) return;  // as a failed install: stays unsubclassed
    OldWindowProc = PluginMainWindow->InstallMessageFilter(
        windowHandle, [this](int32_t window, int32_t message, int32_t wParam, int32_t lParam) {
            return PluginWindowProc(window, message, wParam, lParam);
        });
}

void PluginHost::DisableSubclassing(int32_t windowHandle) {
    // A window that is not subclassed is left untouched, and repeated calls do nothing.
    if (OldWindowProc == 0) return;
    DebugLog("Disabling subclassing");
    if (PluginMainWindow != nullptr)
        PluginMainWindow->RemoveMessageFilter(windowHandle, OldWindowProc);
    OldWindowProc = 0;
}

int32_t PluginHost::PluginWindowProc(int32_t windowHandle, int32_t message, int32_t wParam,
                                     int32_t lParam) {
    // Runs inside the window's event dispatch: nothing may escape from here.
    try {
        const int32_t r = CallPluginMain(SubclassPluginIndex, PLUGIN_EVT_WINDOW_MESSAGE,
                                         &windowHandle, &message, &wParam, &lParam);
        if (r == 0) return 0;
        // With no window side or no old handler to pass the message to, the plug-in's result
        // becomes the answer.
        if (PluginMainWindow == nullptr || OldWindowProc == 0) return r;
        return PluginMainWindow->PassOnMessage(OldWindowProc, windowHandle, message, wParam,
                                               lParam);
    } catch (...) {
        return 0;
    }
}

}  // namespace kb
