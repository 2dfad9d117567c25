/*
 * Builds and shows the fatal-error message for the exception being handled, then lets that
 * exception go on.
 */
#include "app/core/fatal_error.h"

#include <exception>
#include <new>

#include "app/core/kb_error.h"
#include "app/core/prompter.h"
#include "app/core/version.h"

namespace kb {

std::string FatalErrorText(const std::string& label, int sector, int number,
                           const std::string& description) {
    return "A fatal error has occurred in function " + label + ", sector " +
           std::to_string(sector) + "\n" + std::to_string(number) + ") " + description +
           "\n\nPlease report this problem, quoting version " + VersionText() + ".";
}

// Must be called from inside a catch block: the bare throw statements rethrow the exception in
// flight, and with none in flight std::terminate is called.
void FatalErrorBox(const std::string& label, int sector) {
    int number = err::InternalError;
    std::string description;
    try {
        throw;
    } catch (const ProgramEnded&) {
        // A program end is passed on without a message box.
        throw;
    } catch (const KbError& e) {
        number = e.Number();
        description = e.Description();
    } catch (const std::bad_alloc&) {
        number = err::OutOfMemory;
        description = RuntimeErrorText(number);
    } catch (const std::exception& e) {
        description = e.what();
    } catch (...) {
        description = RuntimeErrorText(number);
    }
    MsgBox(FatalErrorText(label, sector, number, description), mb::OKOnly | mb::Critical,
           "Fatal error");
    // After the box the original exception propagates, not a new one.
    throw;
}

}  // namespace kb
