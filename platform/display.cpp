#include "platform/display.h"

#include <chrono>

#include "platform/screen_model.h"

namespace casepad {

namespace {
Display* installed = nullptr;
std::chrono::steady_clock::time_point last_present{};
unsigned presented_changes = ~0u;
constexpr auto THROTTLE = std::chrono::milliseconds(100);
}  // namespace

void set_display(Display* display) {
    installed = display;
    presented_changes = ~0u;
}

Display* current_display() { return installed; }

void display_present() {
    if (!installed) return;
    installed->present(screen_model());
    presented_changes = screen_model().changes;
    last_present = std::chrono::steady_clock::now();
}

void display_present_throttled() {
    if (!installed || (screen_model().changes == presented_changes && !installed->resized())) return;
    if (std::chrono::steady_clock::now() - last_present < THROTTLE) return;
    display_present();
}

}  // namespace casepad
