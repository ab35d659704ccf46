/*
 * Captures errno for a failure and words it later, a text of its own winning over the number.
 */
#include "platform/reason.h"

#include <cerrno>
#include <cstring>

namespace casepad {

Reason Reason::from_errno() { return {.text = {}, .error = errno}; }

std::string Reason::words(std::string_view fallback) const {
    if (!text.empty()) return text;
    if (error != 0) return std::strerror(error);
    return std::string(fallback);
}

}  // namespace casepad
