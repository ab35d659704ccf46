// Takes the terminal over as the program does, shows a screen, then reads
// past the end of an array: in a sanitizer build the report ends the
// process.  Without the sanitizers it gives the terminal back and exits 77.
#include <vector>

#include "platform/display.h"
#include "platform/machine.h"
#include "platform/screen_model.h"
#include "platform/signals.h"
#include "terminal/terminal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROBE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PROBE_SANITIZED 1
#endif

int main() {
    using namespace casepad;
    install_signal_handlers(SignalMode::screen);
    if (terminal_start() != 1) return 2;
    install_machine({.display = &terminal_display()});
    const char text[] = "PROBE SCREEN";
    for (int i = 0; text[i] != '\0'; ++i) cell_at(2, 2 + i).ch = static_cast<std::uint8_t>(text[i]);
    ++screen_model().changes;
    display_present();
#ifdef PROBE_SANITIZED
    std::vector<int> numbers(4, 1);
    volatile int* past = numbers.data();
    return past[4];
#else
    terminal_restore();
    return 77;
#endif
}
