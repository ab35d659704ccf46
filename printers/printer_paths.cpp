/*
 * Tries the paths in order, skipping null entries, so earlier ones are preferred; the result is
 * the caller's own pointer.
 */
#include "printers/printer_paths.h"

namespace casepad {

const char* first_existing_path(std::span<const char* const> paths, const std::function<bool(const char*)>& exists) {
    for (const char* path : paths) {
        if (path != nullptr && exists(path)) return path;
    }
    return nullptr;
}

}  // namespace casepad
