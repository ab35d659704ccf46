/*
 * Keeps the closers, hooks and notes registered during the run and works through them in a fixed
 * order before std::exit.
 */
#include "platform/program_exit.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/machine_internal.h"

namespace casepad {

namespace {
ExitHandler exit_handler = nullptr;
CleanupHook cleanup_hook = nullptr;
// A fixed few: each module that keeps outputs open adds one.
std::array<ExitCloser, 4> closers{};
bool exiting = false;
std::string notes;
}  // namespace

bool program_exiting() { return exiting; }

void set_exit_handler(ExitHandler handler) { exit_handler = handler; }
void set_exit_cleanup(CleanupHook hook) { cleanup_hook = hook; }

void add_exit_closer(ExitCloser closer) {
    // Slots fill from the front and are never cleared, so an empty one proves the closer is new.
    for (ExitCloser& slot : closers) {
        if (slot == closer) return;
        if (slot == nullptr) {
            slot = closer;
            return;
        }
    }
}

void add_exit_note(std::string_view line) { notes += line; }

void program_exit(int status) {
    if (exit_handler) {
        exit_handler(status);  // tests: does not return
    }
    exiting = true;
    // With two closers, slots 3 and 2 are null and skipped, then slot 1 runs before slot 0.
    for (auto it = closers.rbegin(); it != closers.rend(); ++it) {
        if (*it != nullptr) (*it)();
    }
    if (cleanup_hook) cleanup_hook();
    // After the closers and the hook, so that notes they add are printed too.
    if (!notes.empty()) std::fputs(notes.c_str(), stderr);
    std::exit(status);
}

}  // namespace casepad
