// Kestrelbinder: the desktop program.
#include <QApplication>
#include <QStyleFactory>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/kb_error.h"
#include "app/core/prompter.h"
#include "app/ui/common/qt_dialogs.h"
#include "app/ui/common/qt_prompter.h"
#include "app/ui/shell/frm_main.h"
#include "app/ui/shell/startup.h"
#include "platform/file_size_limit.h"

int main(int argc, char** argv) {
    kb::platform::IgnoreFileSizeLimitSignal();
    const std::vector<std::string> given(argv + 1, argv + argc);
    // Qt reads its options anywhere in the list, even after "--", where every argument is a
    // name: a file named "-reverse" would turn the window round, and "-platform" with a file
    // after it would end the program. Qt sees only what stands before "--".
    int qtArgc = 1;
    while (qtArgc < argc && std::strcmp(argv[qtArgc], "--") != 0) ++qtArgc;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName("Kestrelbinder");
    QApplication::setOrganizationName("Tarnwolde");
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);

    kb::QtPrompter prompter;
    kb::ScopedPrompter scoped(prompter);
    kb::QtDialogs dialogs;
    kb::SetDialogs(&dialogs);

    const std::vector<std::string> arguments =
        kb::ArgumentsAfterQt(given, std::vector<std::string>(argv + 1, argv + qtArgc));
    std::unique_ptr<kb::frmMain> window;
    try {
        window = kb::Main(arguments);
    } catch (const kb::KbError& e) {
        kb::MsgBox("Run-time error '" + std::to_string(e.Number()) + "':\r\r" + e.Description(),
                   kb::mb::OKOnly | kb::mb::Critical, kb::kAppTitle);
        return 1;
    } catch (const std::exception& e) {
        kb::MsgBox(std::string("Run-time error:\r\r") + e.what(), kb::mb::OKOnly | kb::mb::Critical,
                   kb::kAppTitle);
        return 1;
    }
    const int result = QApplication::exec();
    window.reset();
    kb::SetDialogs(nullptr);
    return result;
}
