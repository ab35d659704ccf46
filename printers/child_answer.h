// Work that nothing bounds (the system's resolver, libcups's network
// discovery), done in a child process whose answer is awaited until a
// deadline or a signal (Ctrl+C, SIGTERM, SIGHUP); the child is then ended,
// so the wait never outlasts either.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace casepad {

// What `work` returns in a child process: nothing when it answers nothing
// (or an empty answer), more than `limit` bytes, or not before `deadline`
// or a pending signal.  The child's standard streams are /dev/null, so that
// nothing it says reaches the screen; a signal ends it as it would any
// program.
std::optional<std::string> child_answer(const std::function<std::string()>& work, std::size_t limit,
                                        std::chrono::steady_clock::time_point deadline);

}  // namespace casepad
