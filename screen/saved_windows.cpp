// PENDING: saved windows
#include "screen/screen.h"
namespace casepad {
SavedWindow* window_stack_top = nullptr;
SavedWindow* window_stack_bottom = nullptr;
SavedWindow* open_window(std::int16_t, std::int16_t, std::int16_t, std::int16_t, const BoxChars&) { return nullptr; }
void close_window() {}
void window_goto(std::int16_t, std::int16_t) {}
void set_viewport(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}
void get_viewport(std::uint16_t&, std::uint16_t&, std::uint16_t&, std::uint16_t&) {}
void save_region(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t*) {}
void restore_region(std::int16_t, std::int16_t, std::int16_t, std::int16_t, const std::uint8_t*) {}
void reset_screen_toolkit() {}
}  // namespace casepad
