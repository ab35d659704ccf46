#include "platform/program_exit.h"

#include <cstdlib>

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
    exiting = true;
    streams_close_all();
    if (cleanup_hook) cleanup_hook();
    std::exit(status);
}

}  // namespace casepad
