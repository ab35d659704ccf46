/*
 * Passes the shared screen model to the installed display, remembering which change count and how
 * many bells it has already delivered.
 */
#include "platform/display.h"

#include <chrono>

#include "platform/machine_internal.h"
#include "platform/screen_model.h"

namespace casepad {

namespace {

struct NullDisplay final : Display {
    void present(const ScreenModel&) override {}
    void bell() override {}
};

NullDisplay null_display;
Display* installed = &null_display;
std::chrono::steady_clock::time_point last_present{};
unsigned presented_changes = ~0u;
unsigned rung_bells = 0;
constexpr auto THROTTLE = std::chrono::milliseconds(100);

}  // namespace

void set_display(Display* display) {
    installed = display != nullptr ? display : &null_display;
    presented_changes = ~0u;
    // Bells sounded before the switch count as rung, so the new display does not replay them.
    rung_bells = screen_model().bells;
}

Display* current_display() { return installed; }

void display_present() {
    const ScreenModel& model = screen_model();
    // The model counts its bells; a reset of the model starts the count again.
    if (model.bells < rung_bells) rung_bells = 0;
    for (; rung_bells < model.bells; ++rung_bells) installed->bell();
    installed->present(model);
    presented_changes = model.changes;
    last_present = std::chrono::steady_clock::now();
}

void display_present_throttled() {
    // An unchanged model is skipped unless the terminal was resized; this test comes before the
    // clock is read.
    if (installed == &null_display || (screen_model().changes == presented_changes && !installed->resized())) return;
    // A skipped redraw is not queued: the change stays undelivered until a later call.
    if (std::chrono::steady_clock::now() - last_present < THROTTLE) return;
    display_present();
}

void display_repaint() { installed->repaint(); }

}  // namespace casepad
