// Plain text at the cursor through the console output stream.
#include <cstdarg>
#include <string>

#include "platform/stream_sinks.h"
#include "platform/text.h"
#include "screen/screen.h"

namespace casepad {

void console_putc(std::uint8_t ch) { stream_putc(console_stream(), ch); }

void console_write(std::string_view text) { stream_puts(console_stream(), text); }

void console_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = format_text_v(format, args);
    va_end(args);
    if (!text.empty()) console_write(text);
}

}  // namespace casepad
