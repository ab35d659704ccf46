#include "platform/program_exit.h"

#include <cstdlib>

#include "platform/machine_internal.h"
#include "platform/report_stream.h"

namespace casepad {

namespace {
ExitHandler exit_handler = nullptr;
CleanupHook cleanup_hook = nullptr;
bool exiting = false;
}  // namespace

bool program_exiting() { return exiting; }

void set_exit_handler(ExitHandler handler) { exit_handler = handler; }
void set_exit_cleanup(CleanupHook hook) { cleanup_hook = hook; }

void program_exit(int status) {
    if (exit_handler) {
        exit_handler(status);  // tests: does not return
    }
    // The flush runs once: an exit asked for from inside it skips the rest.
    if (!exiting) {
        exiting = true;
        // No sink is inside a write here: the streams end the program only
        // between their sinks' writes, so each closes as it stands (a disk
        // file takes its name with the pages so far).
        streams_close_all();
    }
    if (cleanup_hook) cleanup_hook();
    std::exit(status);
}

}  // namespace casepad
