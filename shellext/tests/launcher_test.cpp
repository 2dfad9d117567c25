/*
 * Tests the launcher in two ways: in-process through RunSplitEntry, and as the built program
 * KB_SHELL_LAUNCHER run from a chosen folder. SetUp registers the fixture's module, so the "*" and
 * "Folder" handler keys point at it. Results are read from the record the started program leaves
 * and, for the built program, from its exit status and standard error.
 */
#include <sys/wait.h>

#include <cstdio>

#include "platform/process_start.h"
#include "shellext/tests/shellext_fixture.h"

namespace kb::shelltest {
namespace {

using kb::shellhost::RunSplitEntry;
using kb::shellhost::SplitResult;

class LauncherTest : public ShellExtTest {
protected:
    void SetUp() override {
        ShellExtTest::SetUp();
        if (HasFatalFailure()) return;
        // Registration writes the handler keys that FindContextMenuHandler reads. Without them
        // RunSplitEntry reports NoHandler.
        ASSERT_EQ(module.DllRegisterServer()(), S_OK);
    }

    // Runs the built launcher in `folder` with the arguments as they are; its exit status,
    // standard error in `errors`.
    int RunLauncher(const std::vector<std::string>& args, const std::string& folder,
                    std::string& errors) {
        const std::string errFile = root.File("launcher.err");
        // sh changes into the folder, given as $0, and execs the launcher with the remaining
        // arguments as "$@". Relative names therefore resolve in that folder, the shell splits
        // none of them, and standard error goes to errFile.
        std::vector<std::string> argv = {"sh", "-c",
                                         "cd \"$0\" && exec \"$@\" 2>\"" + errFile + "\"", folder,
                                         KB_SHELL_LAUNCHER};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = kb::platform::StartProcess(argv);
        const auto status = kb::platform::WaitProcess(pid, 20000);
        errors = kb::testing::ReadAll(errFile);
        // When WaitProcess gives no status, the result is -1.
        return status.value_or(-1);
    }
};

TEST_F(LauncherTest, FolderFirstUsesTheFolderHandlerAndStartsTheProgram) {
    SetInstallationDir();
    const std::string folder = root.File("y"), file = root.Write("a b.txt", "x");
    std::filesystem::create_directory(folder);
    RecordingWindow window;
    // A folder as the first item selects the "Folder" handler, and the file after it still arrives
    // as its own argument.
    const auto outcome = RunSplitEntry({folder, file}, &window);
    EXPECT_EQ(outcome.result, SplitResult::Started) << outcome.detail;
    EXPECT_EQ(TakeRecord().args,
              (std::vector<std::string>{std::string(KB_STAND_IN_DIR) + "/Kestrelbinder", folder,
                                        file, "-split"}));
}

TEST_F(LauncherTest, NoEntryWithoutInstallationDirAndNoHandlerWithoutRegistration) {
    RecordingWindow window;
    // Registered but with no InstallationDir, the handler is found and refuses the selection at
    // Initialize, giving NoEntry with E_NOTIMPL.
    auto outcome = RunSplitEntry({"/x"}, &window);
    EXPECT_EQ(outcome.result, SplitResult::NoEntry);
    EXPECT_EQ(outcome.hr, E_NOTIMPL);

    // After unregistration the handler key is gone, so NoHandler comes back even with
    // InstallationDir set, and nothing is started.
    ASSERT_EQ(module.DllUnregisterServer()(), S_OK);
    SetInstallationDir();
    outcome = RunSplitEntry({"/x"}, &window);
    EXPECT_EQ(outcome.result, SplitResult::NoHandler);
    EXPECT_FALSE(std::filesystem::exists(root.File("record")));
}

TEST_F(LauncherTest, LauncherProgramTakesRelativePathsAndReportsFailureBoxesOnItsErrorStream) {
    SetInstallationDir();
    std::filesystem::create_directories(root.File("work/sub"));
    root.Write("work/f.txt", "x");
    std::string errors;
    // Relative names are made absolute against the folder the launcher ran in.
    EXPECT_EQ(RunLauncher({"--", "f.txt", "sub"}, root.File("work"), errors), 0) << errors;
    EXPECT_EQ(TakeRecord().args,
              (std::vector<std::string>{std::string(KB_STAND_IN_DIR) + "/Kestrelbinder",
                                        root.File("work/f.txt"), root.File("work/sub"), "-split"}));

    // With a folder that holds no program, the launcher exits with 1. Its window writes each box
    // to standard error as "title: text".
    SetInstallationDir(root.File("nowhere"));
    EXPECT_EQ(RunLauncher({"--", "f.txt"}, root.File("work"), errors), 1);
    EXPECT_NE(errors.find("Problem launching executable: Unable to launch Kestrelbinder"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Errorcode: 2\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Commandline: \"" + root.File("nowhere") + "/Kestrelbinder\" \"" +
                          root.File("work/f.txt") + "\" -split\n"),
              std::string::npos)
        << errors;
}

// The selection reaches the program name by name, whatever a name holds: double and single
// quotes, blanks, accents, a leading dash, a backslash or a dollar sign. An empty argument
// names nothing, and is no way to split the current folder.
TEST_F(LauncherTest, LauncherHandsEveryNameToTheProgramAsOneArgument) {
    SetInstallationDir();
    const std::vector<std::string> names = {
        "plain.txt",     "say \"hi\" now.txt",        "it's here",
        "-dash é ñ.txt", "back\\slash $HOME `x`.txt", "\"",
        "two  blanks "};
    // The empty argument after "--" is dropped by the launcher and yields no item.
    std::vector<std::string> args = {"--", ""};
    std::vector<std::string> expected = {std::string(KB_STAND_IN_DIR) + "/Kestrelbinder"};
    for (const std::string& name : names) {
        root.Write("work/" + name, "x");
        args.push_back(name);
        expected.push_back(root.File("work/" + name));
    }
    expected.push_back("-split");
    std::string errors;
    EXPECT_EQ(RunLauncher(args, root.File("work"), errors), 0) << errors;
    // Nothing is written to standard error when every name goes through.
    EXPECT_EQ(errors, "");
    EXPECT_EQ(TakeRecord().args, expected);
}

}  // namespace
}  // namespace kb::shelltest
