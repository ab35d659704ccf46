// Plain text at the cursor through the console output stream.
#include <cstdarg>
#include <cstdio>

#include "platform/stream_sinks.h"
#include "screen/screen.h"

namespace casepad {

void console_putc(std::uint8_t ch) { stream_putc(console_stream(), ch); }

void console_write(std::string_view text) { stream_puts(console_stream(), text); }

void console_printf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0)
        console_write(std::string_view(
            text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1));
}

}  // namespace casepad
