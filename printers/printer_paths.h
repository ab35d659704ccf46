// Which of a printer's device nodes is there.
#pragma once

#include <functional>
#include <span>

namespace casepad {

// The first of paths for which exists answers true, or nullptr.
const char* first_existing_path(std::span<const char* const> paths, const std::function<bool(const char*)>& exists);

}  // namespace casepad
