#include "printers/printer_paths.h"

#include <array>

// Comma-separated string literals, set by the build.
#ifndef CASEPAD_LPT1_PATHS
#define CASEPAD_LPT1_PATHS "/dev/lp0", "/dev/usb/lp0"
#endif
#ifndef CASEPAD_LPT2_PATHS
#define CASEPAD_LPT2_PATHS "/dev/lp1", "/dev/usb/lp1"
#endif

namespace casepad {

namespace {
constexpr std::array lpt1_paths{CASEPAD_LPT1_PATHS};
constexpr std::array lpt2_paths{CASEPAD_LPT2_PATHS};
}  // namespace

std::span<const char* const> printer_node_paths(int printer) {
    if (printer == 0) return lpt1_paths;
    if (printer == 1) return lpt2_paths;
    return {};
}

const char* first_existing_path(std::span<const char* const> paths, const std::function<bool(const char*)>& exists) {
    for (const char* path : paths) {
        if (path != nullptr && exists(path)) return path;
    }
    return nullptr;
}

}  // namespace casepad
