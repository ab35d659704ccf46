// Where the two parallel printers are looked for on this machine.
#pragma once

#include <functional>
#include <span>

namespace casepad {

// The device nodes tried for printer 0 or 1, in order (a build setting);
// empty for any other printer number.
std::span<const char* const> printer_node_paths(int printer);

// The first of paths for which exists answers true, or nullptr.
const char* first_existing_path(std::span<const char* const> paths, const std::function<bool(const char*)>& exists);

}  // namespace casepad
