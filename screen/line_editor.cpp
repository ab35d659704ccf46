// PENDING: line editor
#include "screen/screen.h"
namespace casepad {
std::int16_t insert_mode = 0;
std::int16_t edit_number(char*, std::int16_t, std::int16_t) { return -1; }
std::uint16_t edit_field(char*, std::int16_t, std::int16_t, const char*, const char*) { return 0x011B; }
}  // namespace casepad
