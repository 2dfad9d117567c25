/*
 * Tests the registration entry points exported by the loaded module against a registry kept in a
 * file, then the menu entry files that registration installs: their quoting, formats, permissions
 * and flush order. Last comes COM aggregation and the module's unload count. CollectKeys and
 * AllKeys walk the whole HKEY_CLASSES_ROOT tree into one sorted set, so a test can compare every
 * key at once. Value reads a single value as text. The fixture tests depend on the fixture
 * pointing the registry and data folder into a new temporary folder, so each test starts from
 * empty.
 */
#include <set>

#include "app/core/testing/flush_log.h"
#include "shellext/menu_entries.h"
#include "shellext/tests/shellext_fixture.h"

namespace kb::shelltest {
namespace {

using namespace kb::platform;

// Walks the tree depth first from path and adds each descendant's full path to keys; the root is
// walked with the empty path, so its children carry no leading backslash, as "*" and then
// "*\\shellex". An ASSERT here returns only from this call, so a failure cuts that branch short
// and the test then fails at its set comparison.
void CollectKeys(const std::string& path, std::set<std::string>& keys) {
    RegKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, path, KEY_READ, key), ERROR_SUCCESS);
    std::vector<std::string> names;
    ASSERT_EQ(RegEnumKeys(key, names), ERROR_SUCCESS);
    for (const std::string& n : names) {
        const std::string full = path.empty() ? n : path + "\\" + n;
        keys.insert(full);
        CollectKeys(full, keys);
    }
}

// One sorted set of every key, so a single EXPECT_EQ reports missing and extra keys alike.
std::set<std::string> AllKeys() {
    std::set<std::string> keys;
    CollectKeys("", keys);
    return keys;
}

// Reads the default value when name is empty; the two angle-bracket results tell a missing key
// apart from a key that lacks the value, as Programmable shows below.
std::string Value(const std::string& path, const std::string& name = "") {
    RegKey key;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path, KEY_QUERY_VALUE, key) != ERROR_SUCCESS)
        return "<no key>";
    char buffer[1024];
    uint32_t size = sizeof buffer, type = 0;
    if (RegQueryValueEx(key, name, &type, buffer, &size) != ERROR_SUCCESS) return "<no value>";
    return buffer;
}

// Keys that outlive unregistration; both the registration and unregistration expectations below
// start from this set.
const std::set<std::string> kSharedParents = {
    "*",      "*\\shellex",      "*\\shellex\\ContextMenuHandlers",      "CLSID",
    "Folder", "Folder\\shellex", "Folder\\shellex\\ContextMenuHandlers", "TypeLib"};

TEST_F(ShellExtTest, RegistrationWritesExactlyTheServersKeysAndUnregistrationLeavesTheParents) {
    const std::string clsid = GuidText(CLSID_KXShlExt),
                      libid = GuidText(LIBID_KESTRELBINDERSHELLEXTLib);
    const std::string cls = "CLSID\\" + clsid;
    // A stale key of an older registration under the class goes; an unrelated handler stays.
    for (const std::string& k :
         {cls + "\\Stale", std::string("*\\shellex\\ContextMenuHandlers\\Other")}) {
        RegKey key;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, k, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    }
    // DllRegisterServer() yields the exported entry point, and the second pair of parentheses
    // calls it.
    ASSERT_EQ(module.DllRegisterServer()(), S_OK);

    // The Stale key must be gone and the Other handler kept, so the expected set lists Other and
    // not Stale.
    std::set<std::string> expected = kSharedParents;
    for (const std::string& k :
         std::vector<std::string>{"KestrelbinderShellExt.KXShlExt.1",
                                  std::string("KestrelbinderShellExt.KXShlExt.1\\CLSID"),
                                  std::string("KestrelbinderShellExt.KXShlExt"),
                                  std::string("KestrelbinderShellExt.KXShlExt\\CLSID"),
                                  std::string("KestrelbinderShellExt.KXShlExt\\CurVer"),
                                  cls,
                                  cls + "\\ProgID",
                                  cls + "\\VersionIndependentProgID",
                                  cls + "\\Programmable",
                                  cls + "\\InprocServer32",
                                  cls + "\\TypeLib",
                                  "*\\shellex\\ContextMenuHandlers\\Kestrelbinder",
                                  std::string("*\\shellex\\ContextMenuHandlers\\Other"),
                                  "Folder\\shellex\\ContextMenuHandlers\\Kestrelbinder",
                                  "TypeLib\\" + libid,
                                  "TypeLib\\" + libid + "\\1.0",
                                  "TypeLib\\" + libid + "\\1.0\\FLAGS",
                                  "TypeLib\\" + libid + "\\1.0\\HELPDIR",
                                  "TypeLib\\" + libid + "\\1.0\\0",
                                  "TypeLib\\" + libid + "\\1.0\\0\\linux"})
        expected.insert(k);
    EXPECT_EQ(AllKeys(), expected);

    // Canonical form, so the comparison holds whatever relative or linked path the build used for
    // the module.
    const std::string modulePath = std::filesystem::canonical(KB_SHELLEXT_MODULE).string();
    EXPECT_EQ(Value("KestrelbinderShellExt.KXShlExt.1"), "KXShlExt Class");
    EXPECT_EQ(Value("KestrelbinderShellExt.KXShlExt.1\\CLSID"), clsid);
    EXPECT_EQ(Value("KestrelbinderShellExt.KXShlExt\\CurVer"), "KestrelbinderShellExt.KXShlExt.1");
    EXPECT_EQ(Value(cls), "KXShlExt Class");
    EXPECT_EQ(Value(cls + "\\ProgID"), "KestrelbinderShellExt.KXShlExt.1");
    EXPECT_EQ(Value(cls + "\\VersionIndependentProgID"), "KestrelbinderShellExt.KXShlExt");
    // Programmable exists as a key, as the key set shows, but it carries no default value.
    EXPECT_EQ(Value(cls + "\\Programmable"), "<no value>");
    EXPECT_EQ(Value(cls + "\\InprocServer32"), modulePath);
    EXPECT_EQ(Value(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Value(cls + "\\TypeLib"), libid);
    EXPECT_EQ(Value("*\\shellex\\ContextMenuHandlers\\Kestrelbinder"), clsid);
    EXPECT_EQ(Value("Folder\\shellex\\ContextMenuHandlers\\Kestrelbinder"), clsid);
    EXPECT_EQ(Value("TypeLib\\" + libid + "\\1.0"), "KestrelbinderShellExt 1.0 Type Library");
    EXPECT_EQ(Value("TypeLib\\" + libid + "\\1.0\\0\\linux"), modulePath);

    // A second registration must leave exactly the same keys, with nothing doubled or dropped.
    ASSERT_EQ(module.DllRegisterServer()(), S_OK) << "registering again";
    EXPECT_EQ(AllKeys(), expected);

    // Unregistration removes the class, ProgID and type library keys but keeps the shared parents
    // and the unrelated handler.
    ASSERT_EQ(module.DllUnregisterServer()(), S_OK);
    std::set<std::string> left = kSharedParents;
    left.insert("*\\shellex\\ContextMenuHandlers\\Other");
    EXPECT_EQ(AllKeys(), left);
}

TEST_F(ShellExtTest, RegistrationAddsTheFileManagerEntriesAndLeavesTheUsersOwn) {
    const std::string launcher =
        std::filesystem::canonical(KB_SHELLEXT_MODULE).parent_path().string() +
        "/kestrelbinder-shell";
    const std::vector<std::string> files = kb::shellext::MenuEntryFiles();
    // The order is fixed: index 0 must carry a MIME type list, and index 1 is a script its owner
    // can execute.
    ASSERT_EQ(files.size(), 3u);
    ASSERT_EQ(module.DllRegisterServer()(), S_OK);
    for (const std::string& f : files)
        EXPECT_NE(kb::testing::ReadAll(f).find(launcher), std::string::npos) << f;
    EXPECT_NE(kb::testing::ReadAll(files[0]).find("MimeType=all/all;"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(files[1]).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::owner_exec);

    ASSERT_EQ(module.DllUnregisterServer()(), S_OK);
    // Unregistration deletes each entry file it wrote.
    for (const std::string& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;

    // A script of the user's own under the same name is neither replaced nor removed.
    root.Write("data/nautilus/scripts/Split", "#!/bin/sh\necho mine\n");
    // files[1] is the path where the user's script sits, so this pass checks that install keeps
    // the existing file and uninstall then leaves it alone.
    ASSERT_EQ(module.DllRegisterServer()(), S_OK);
    ASSERT_EQ(module.DllUnregisterServer()(), S_OK);
    EXPECT_EQ(kb::testing::ReadAll(files[1]), "#!/bin/sh\necho mine\n");
}

// Each format escapes the path its own way. In the Exec line the path goes in double quotes, %
// becomes %%, and each " and $ gets two backslashes in front, so "$x" is written \\"\\$x\\". In
// the script the path goes in single quotes and each ' becomes '\'' while %, " and $ stay as they
// are.
TEST(MenuEntryQuoting, LauncherPathsWithSpecialCharactersAreQuotedForEachFormat) {
    kb::testing::TempFolder root;
    // No fixture here: only the data folder is redirected, and the entry file paths follow
    // XDG_DATA_HOME, as the next test checks.
    ScopedEnv data("XDG_DATA_HOME", root.Path());
    ASSERT_TRUE(kb::shellext::InstallMenuEntries("/opt/it's 100% \"$x\"/kestrelbinder-shell"));
    const auto files = kb::shellext::MenuEntryFiles();
    EXPECT_NE(kb::testing::ReadAll(files[0]).find(
                  "Exec=\"/opt/it's 100%% \\\\\"\\\\$x\\\\\"/kestrelbinder-shell\" -- %F\n"),
              std::string::npos);
    EXPECT_NE(kb::testing::ReadAll(files[1]).find(
                  "exec '/opt/it'\\''s 100% \"$x\"/kestrelbinder-shell' -- \"$@\"\n"),
              std::string::npos);
    // A path holding a newline is refused instead of written.
    EXPECT_FALSE(kb::shellext::InstallMenuEntries("/opt/two\nlines"));
}

TEST(MenuEntryFormats, EachFileGetsItsOwnFormatAndPermissions) {
    kb::testing::TempFolder root;
    ScopedEnv data("XDG_DATA_HOME", root.Path());
    ASSERT_TRUE(kb::shellext::InstallMenuEntries("/opt/kb/kestrelbinder-shell"));
    const auto files = kb::shellext::MenuEntryFiles();
    ASSERT_EQ(files.size(), 3u);
    struct Case {
        const char* opening;  // the format's first line after the marker, or the script's own
        bool executable;
    };
    // One case per file, in MenuEntryFiles order; only the third file is left without owner
    // execute permission.
    const Case cases[] = {
        {"\n[Desktop Entry]\n", true}, {"#!/bin/sh\n", true}, {"\n[Nemo Action]\n", false}};
    for (size_t i = 0; i < files.size(); ++i) {
        // rfind from position 0 can match only at the start, so this checks that each file lies
        // under the redirected data folder.
        EXPECT_EQ(files[i].rfind(root.Path(), 0), 0u) << files[i];
        EXPECT_NE(kb::testing::ReadAll(files[i]).find(cases[i].opening), std::string::npos)
            << files[i];
        const auto perms = std::filesystem::status(files[i]).permissions();
        EXPECT_EQ((perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none,
                  cases[i].executable)
            << files[i];
    }
}

// An entry file replaces the one before it in one step: written beside it, flushed, renamed
// in, its folder flushed; a crash leaves the old entry or the whole new one.
TEST(MenuEntryFiles, EachIsFlushedBeforeItTakesItsNameAndItsFolderAfter) {
    kb::testing::TempFolder root;
    ScopedEnv data("XDG_DATA_HOME", root.Path());
    kb::testing::FlushLog log;
    ASSERT_TRUE(kb::shellext::InstallMenuEntries("/opt/kb/kestrelbinder-shell"));
    for (const std::string& file : kb::shellext::MenuEntryFiles()) {
        // Canonical names, so the checks match the paths as the log records them.
        const std::string name = kb::testing::FlushLog::Canonical(file);
        // The entry is first written as its name plus .tmp. A negative position means the
        // operation is absent, which the first check below catches, and the later checks require
        // the order flush, then rename, then folder flush.
        const int written = kb::testing::FlushLog::FindStart("flush " + name + ".tmp");
        const int renamed = kb::testing::FlushLog::FindStart("rename " + name + ".tmp");
        const int folder =
            kb::testing::FlushLog::Find("folder " + kb::testing::FlushLog::Canonical(
                                                        std::filesystem::path(file).parent_path()));
        EXPECT_GE(written, 0) << file << "\n" << kb::testing::FlushLog::Text();
        EXPECT_GT(renamed, written) << file;
        EXPECT_GT(folder, renamed) << file;
    }
}

// A stand-in outer object that counts the references it is asked for.
class Outer final : public IUnknown {
public:
    // Refuses every interface; the test needs only its reference count.
    HRESULT QueryInterface(REFIID, void**) noexcept override { return E_NOINTERFACE; }
    // Counts only and never deletes, since the object lives on the stack; refs starts at 1 for
    // that owner.
    ULONG AddRef() noexcept override { return ++refs; }
    ULONG Release() noexcept override { return --refs; }
    ULONG refs = 1;
};

TEST_F(ShellExtTest, AggregatedObjectHandsItsReferencesToTheOuterAndTheModuleCountsIt) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(module.DllGetClassObject()(CLSID_KXShlExt, IID_IClassFactory,
                                         reinterpret_cast<void**>(&factory)),
              S_OK);
    // Flipping one bit of Data1 gives a class ID that the module does not serve.
    GUID other = CLSID_KXShlExt;
    other.Data1 ^= 1;
    void* none = nullptr;
    EXPECT_EQ(module.DllGetClassObject()(other, IID_IClassFactory, &none),
              CLASS_E_CLASSNOTAVAILABLE);

    Outer outer;
    void* object = nullptr;
    // An aggregated object may be asked only for IUnknown, so asking for IContextMenu with an
    // outer is refused.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IContextMenu, &object), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &object), S_OK);
    // object is the inner, non-delegating IUnknown; while it lives, the module must report that it
    // cannot unload.
    auto* inner = static_cast<IUnknown*>(object);
    EXPECT_EQ(module.DllCanUnloadNow()(), S_FALSE);

    IContextMenu* menu = nullptr;
    // The interface gotten through the inner sends AddRef to the outer, so refs goes from 1 to 2,
    // and menu->Release brings it back to 1.
    ASSERT_EQ(inner->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
    EXPECT_EQ(outer.refs, 2u) << "the interface's reference belongs to the outer object";
    menu->Release();
    EXPECT_EQ(outer.refs, 1u);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // Starts at 9 so the check proves the call actually wrote the zero.
    UINT count = 9;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    dispatch->Release();

    // The factory is still held, yet the module may unload once the inner is released; only the
    // LockServer(1) keeps it loaded, and only until LockServer(0).
    inner->Release();
    EXPECT_EQ(module.DllCanUnloadNow()(), S_OK);
    factory->LockServer(1);
    EXPECT_EQ(module.DllCanUnloadNow()(), S_FALSE);
    factory->LockServer(0);
    EXPECT_EQ(module.DllCanUnloadNow()(), S_OK);
    factory->Release();
}

}  // namespace
}  // namespace kb::shelltest
