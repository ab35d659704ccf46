// What the screen toolkit keeps between its calls, shared by its files only:
// the editing mode of every edit and the stack of open windows.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace casepad {

struct ScreenState {
    std::int16_t insert_mode = 0;  // 0 overtype, 1 insert
    SavedWindow* window_stack_top = nullptr;
    SavedWindow* window_stack_bottom = nullptr;
};

ScreenState& screen_state();

}  // namespace casepad
