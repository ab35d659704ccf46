// PENDING: choice menu
#include "screen/screen.h"
namespace casepad {
std::int16_t choose_from_list(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                              std::int16_t, std::span<const char* const>) { return -2; }
}  // namespace casepad
