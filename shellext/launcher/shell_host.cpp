/*
 * Plays the shell's part toward a context-menu extension. It looks up the class registered under
 * HKEY_CLASSES_ROOT for "Folder" or "*", loads that in-process server and gets an IShellExtInit
 * from its class factory. It hands the handler the selection as a CF_HDROP data object, records
 * the menu items the handler inserts and invokes the one titled "Split". Each failing step returns
 * a SplitOutcome that names the step and carries its HRESULT. RecordedMenu takes the place of a
 * menu, collecting inserted items instead of showing them.
 */
#include "shellext/launcher/shell_host.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/registry.h"
#include "shellext/com/guids.h"
#include "shellext/launcher/drop_data_object.h"
#include "shellext/launcher/loaded_module.h"

namespace kb::shellhost {

using namespace kb::com;

namespace {

// These bounds are the id range passed to QueryContextMenu. InvokeCommand is later given an item's
// offset from kFirstCommand, not its id.
constexpr UINT kFirstCommand = 1;
constexpr UINT kLastCommand = 0x7FFF;

// Reads a key's unnamed value in two calls: the first gets the type and size, the second fills a
// buffer of that size. The text is cut at the first NUL because the stored size may include the
// terminator. A missing key, a non-text type or a failed read gives nullopt.
std::optional<std::string> DefaultValue(const std::string& key) {
    using namespace kb::platform;
    RegKey k;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, KEY_QUERY_VALUE, k) != ERROR_SUCCESS)
        return std::nullopt;
    uint32_t type = 0, size = 0;
    std::optional<std::string> text;
    if (RegQueryValueEx(k, "", &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::string buffer(size, '\0');
        if (RegQueryValueEx(k, "", &type, buffer.data(), &size) == ERROR_SUCCESS)
            text = buffer.substr(0, buffer.find('\0'));
    }
    RegCloseKey(k);
    return text;
}

// A path that cannot be stat'ed counts as a file, so it selects the "*" handler.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Releases an interface at the end of a scope.
template <typename T>
struct Ref {
    // Holds one reference and releases it when the scope ends. Out() hands the slot to calls that
    // return an interface.
    T* p = nullptr;
    ~Ref() {
        if (p) p->Release();
    }
    void** Out() { return reinterpret_cast<void**>(&p); }
};

SplitOutcome Run(IShellExtInit* init, const std::vector<std::string>& paths, IWindow* owner) {
    // The data object is released at the end of Run, after the command has been invoked.
    Ref<DropDataObject> data{DropDataObject::Create(paths)};
    if (!data.p) return {SplitResult::NotLoaded, E_OUTOFMEMORY, "out of memory"};
    // Only the data object is passed; the folder and key arguments are null.
    HRESULT hr = init->Initialize(nullptr, data.p, nullptr);
    if (FAILED(hr)) return {SplitResult::NoEntry, hr, "the handler refused the selection"};
    Ref<IContextMenu> menu;
    hr = init->QueryInterface(IID_IContextMenu, menu.Out());
    if (FAILED(hr)) return {SplitResult::NotLoaded, hr, "the handler has no context menu"};
    RecordedMenu items;
    // Items go into the recorded menu with ids starting at kFirstCommand. A failed call is judged
    // together with a missing "Split" below.
    hr = menu.p->QueryContextMenu(&items, 0, kFirstCommand, kLastCommand, CMF_NORMAL);
    const MenuItem* split = nullptr;
    // If several items are titled exactly "Split", the last one wins.
    for (const MenuItem& item : items.items)
        if (item.text == "Split") split = &item;
    if (FAILED(hr) || !split) return {SplitResult::NoEntry, hr, "the handler offers no \"Split\""};
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    // A verb below 0x10000 is read as a command offset rather than a string. For example, an item
    // with id 1 gives offset 0.
    info.lpVerb = reinterpret_cast<const char*>(static_cast<uintptr_t>(split->id - kFirstCommand));
    info.nShow = 1;
    hr = menu.p->InvokeCommand(&info);
    if (FAILED(hr)) return {SplitResult::Failed, hr, "the command failed"};
    return {SplitResult::Started, hr, ""};
}

}  // namespace

bool RecordedMenu::InsertMenuA(UINT position, UINT flags, UINT_PTR id, const char* text) noexcept {
    try {
        // A null text is stored as empty. An allocation failure reports the insertion as failed
        // instead of throwing across the COM boundary.
        items.push_back({position, flags, id, text ? text : ""});
        return true;
    } catch (...) {
        return false;
    }
}

// The CLSID text must parse as a GUID and is then used as written to find the server path. An
// empty server path counts as no handler.
std::optional<Handler> FindContextMenuHandler(const std::string& type) {
    const auto clsidText = DefaultValue(type + "\\shellex\\ContextMenuHandlers\\Kestrelbinder");
    if (!clsidText) return std::nullopt;
    const auto clsid = ParseGuid(*clsidText);
    if (!clsid) return std::nullopt;
    const auto module = DefaultValue("CLSID\\" + *clsidText + "\\InprocServer32");
    if (!module || module->empty()) return std::nullopt;
    return Handler{*clsid, *module};
}

SplitOutcome RunSplitEntry(const std::vector<std::string>& paths, IWindow* owner) {
    if (paths.empty()) return {SplitResult::NoEntry, E_INVALIDARG, "nothing selected"};
    // Only the first item decides: a folder selects the "Folder" handler, anything else selects
    // "*".
    const auto handler = FindContextMenuHandler(IsFolder(paths.front()) ? "Folder" : "*");
    if (!handler) return {SplitResult::NoHandler, E_FAIL, "no handler is registered"};
    LoadedModule module(handler->module);
    if (!module.Loaded()) return {SplitResult::NotLoaded, E_FAIL, module.Error()};
    // outcome lives outside the inner block so the factory and handler Refs release their
    // references before module's destructor asks whether the server can unload.
    SplitOutcome outcome;
    {
        Ref<IClassFactory> factory;
        HRESULT hr = module.DllGetClassObject()(handler->clsid, IID_IClassFactory, factory.Out());
        if (FAILED(hr)) return {SplitResult::NotLoaded, hr, "the server has no such class"};
        Ref<IShellExtInit> init;
        hr = factory.p->CreateInstance(nullptr, IID_IShellExtInit, init.Out());
        if (FAILED(hr)) return {SplitResult::NotLoaded, hr, "the server made no handler"};
        outcome = Run(init.p, paths, owner);
    }
    return outcome;
}

}  // namespace kb::shellhost
