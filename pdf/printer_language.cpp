// The printer side of the drivers' bytes.  A sequence cut by the end of a
// write waits in `pending` until the rest arrives.
#include "pdf/printer_language.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/text.h"

namespace casepad {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::int16_t DEFAULT_TAB_WIDTH = 8;
constexpr std::int32_t PCL_DEFAULT_MARGIN = DECIPOINTS_PER_INCH / 2;
// Longest control sequence kept whole (ESC D with its 32 stops and NUL).
constexpr std::size_t LONGEST_SEQUENCE = 40;
// Result of a parse that needs more bytes.
constexpr std::size_t INCOMPLETE = 0;

void default_tabs(PrinterState& s) {
    s.tab_stops.clear();
    for (std::int16_t c = DEFAULT_TAB_WIDTH; c < LINE_COLUMNS; c += DEFAULT_TAB_WIDTH) s.tab_stops.push_back(c);
}

void pcl_default_margins(PrinterState& s) {
    s.top_margin = PCL_DEFAULT_MARGIN;
    s.text_length = s.paper_length - s.top_margin - PCL_DEFAULT_MARGIN;
}

void eject(PrinterState& s);

// Something printed or the paper moved: a page not begun begins here.
void touch(PrinterState& s) {
    if (!s.page_touched) s.page.first_line = s.y;
    s.page_touched = true;
}

void reset(PrinterState& s) {
    // A laser printer's reset prints what it holds.
    if (s.language == PrinterLanguage::PCL && s.page_touched) eject(s);
    s.line_spacing = LINE_PITCH;
    s.column = 0;
    default_tabs(s);
    if (s.language == PrinterLanguage::PCL) {
        s.paper = PCL_PAPER_DEFAULT;
        s.page.paper = s.paper;
        pcl_default_margins(s);
        s.y = s.top_margin;
    } else {
        s.top_margin = 0;
        s.text_length = FORM_LENGTH;
    }
}

void eject(PrinterState& s) {
    if (s.page_touched) {
        s.done.push_back(std::move(s.page));
        s.page = PrintedPage{};
    }
    s.page.paper = s.paper;
    s.page_touched = false;
    s.y = s.top_margin;
    s.column = 0;
}

// Down by `distance`; past the page's last line the next page begins.
void feed(PrinterState& s, std::int32_t distance) {
    touch(s);
    s.y += distance;
    if (s.y - s.top_margin < s.text_length) return;
    // Continuous forms keep the remainder; a laser printer starts at the top.
    const std::int32_t rest = s.language == PrinterLanguage::PCL ? 0 : s.y - s.top_margin - s.text_length;
    eject(s);
    s.y += std::min(rest, s.text_length - 1);
}

void print(PrinterState& s, std::uint8_t byte) {
    if (s.column >= LINE_COLUMNS) {
        // A laser printer drops what falls off the line; the others go on
        // at the start of the next one.
        if (s.language == PrinterLanguage::PCL) return;
        feed(s, s.line_spacing);
        s.column = 0;
    }
    touch(s);
    if (byte != ' ') s.page.glyphs.push_back(PrintedGlyph{s.y, s.column, cp437_to_unicode(byte)});
    ++s.column;
}

void tab(PrinterState& s) {
    const auto next = std::upper_bound(s.tab_stops.begin(), s.tab_stops.end(), s.column);
    // No stop further right: the printer ignores the tab.
    if (next != s.tab_stops.end()) s.column = *next;
}

// ---- ESC/P ---------------------------------------------------------------

// Bytes of argument after ESC and the command byte, for the commands that
// take a fixed number; -1 for the commands not listed (ESC and the byte
// are all there is).
int escp_arguments(std::uint8_t command) {
    // clang-format off
    switch (command) {
        case '!': case '-': case 'W': case 'x': case 'k': case 't': case 'R': case 'l': case 'Q':
        case 'N': case 'U': case 'S': case 'p': case 'a': case 'q': case 'r': case 'w': case ' ':
        case 'I': case 'i': case 'j': case 'J': case '3': case 'A': case '+': case '%': case 'C':
        case '/':
            return 1;
        case '$': case '\\': case 'c': case 'e': case 'f':
            return 2;
        case ':': case '&':
            return 3;
        default:
            return -1;
    }
    // clang-format on
}

// ESC D, ESC B, ESC b: a list ended by NUL (tab stops, vertical tabs).
std::size_t escp_list(PrinterState& s, const std::uint8_t* p, std::size_t n) {
    const std::uint8_t command = p[1];
    const std::size_t first = command == 'b' ? 3 : 2;
    const std::uint8_t* end = std::find(p + std::min(first, n), p + n, 0);
    if (end == p + n) return INCOMPLETE;
    if (command == 'D') {
        s.tab_stops.clear();
        for (const std::uint8_t* stop = p + 2; stop < end; ++stop) {
            // The list must rise; the printer stops reading where it does not.
            if (!s.tab_stops.empty() && *stop <= s.tab_stops.back()) break;
            s.tab_stops.push_back(*stop);
        }
    }
    return static_cast<std::size_t>(end - p) + 1;
}

bool escp_graphics_command(std::uint8_t command) {
    return command == '*' || command == 'K' || command == 'L' || command == 'Y' || command == 'Z' || command == '^' ||
           command == '(';
}

// Graphics: a count, then that many data bytes to pass over.
std::size_t escp_graphics(PrinterState& s, const std::uint8_t* p, std::size_t n) {
    const std::uint8_t command = p[1];
    const std::size_t head = command == '*' || command == '^' || command == '(' ? 5 : 4;
    if (n < head) return INCOMPLETE;
    std::size_t count = p[head - 2] + 256u * p[head - 1];
    if (command == '*') {
        const std::uint8_t m = p[2];
        count *= m >= 71 ? 6 : m >= 32 ? 3 : 1;
    } else if (command == '^') {
        count *= 2;
    }
    s.skip = count;
    return head;
}

// A command of ESC and one byte.
std::size_t escp_bare(PrinterState& s, std::uint8_t command) {
    switch (command) {
        case '@': reset(s); break;
        case '2': s.line_spacing = LINE_PITCH; break;
        case '0': s.line_spacing = DECIPOINTS_PER_INCH / 8; break;
        case '1': s.line_spacing = DECIPOINTS_PER_INCH * 7 / 72; break;
        default: break;
    }
    return 2;
}

// A command with `arguments` bytes after it.
std::size_t escp_with_arguments(PrinterState& s, const std::uint8_t* p, std::size_t n, int arguments) {
    const std::uint8_t command = p[1];
    const std::size_t length = 2 + static_cast<std::size_t>(arguments);
    // ESC C NUL n: the form length in inches.
    if (command == 'C' && n >= 3 && p[2] == 0) {
        if (n < 4) return INCOMPLETE;
        if (p[3] > 0) s.text_length = p[3] * DECIPOINTS_PER_INCH;
        return 4;
    }
    if (n < length) return INCOMPLETE;
    const std::int32_t value = p[2];
    switch (command) {
        case '3': s.line_spacing = value * DECIPOINTS_PER_INCH / 180; break;
        case 'A': s.line_spacing = value * DECIPOINTS_PER_INCH / 60; break;
        case '+': s.line_spacing = value * DECIPOINTS_PER_INCH / 360; break;
        case 'C':
            if (value > 0) s.text_length = value * s.line_spacing;
            break;
        case 'J': feed(s, value * DECIPOINTS_PER_INCH / 180); break;
        default: break;
    }
    return length;
}

std::size_t escp_sequence(PrinterState& s, const std::uint8_t* p, std::size_t n) {
    if (n < 2) return INCOMPLETE;
    const std::uint8_t command = p[1];
    if (command == 'D' || command == 'B' || command == 'b') return escp_list(s, p, n);
    if (escp_graphics_command(command)) return escp_graphics(s, p, n);
    const int arguments = escp_arguments(command);
    if (arguments < 0) return escp_bare(s, command);
    return escp_with_arguments(s, p, n, arguments);
}

// ---- PCL -----------------------------------------------------------------

void pcl_command(PrinterState& s, std::uint8_t family, std::uint8_t group, std::int32_t value, std::uint8_t parameter) {
    parameter = static_cast<std::uint8_t>(parameter & ~0x20);  // the same, combined or last
    if (family == '&' && group == 'l') {
        switch (parameter) {
            case 'A':
                // A new size starts a new sheet.
                s.paper = static_cast<std::int16_t>(value);
                pcl_default_margins(s);
                if (s.page_touched) eject(s);
                s.page.paper = s.paper;
                s.y = s.top_margin;
                break;
            case 'D':
                if (value > 0 && value <= 48) s.line_spacing = DECIPOINTS_PER_INCH / value;
                break;
            case 'C':
                if (value > 0) s.line_spacing = value * DECIPOINTS_PER_INCH / 48;
                break;
            case 'E':
                s.top_margin = value * s.line_spacing;
                s.text_length = s.paper_length - s.top_margin - PCL_DEFAULT_MARGIN;
                // A page not begun begins at the new margin.
                if (!s.page_touched) s.y = s.top_margin;
                break;
            case 'F':
                if (value > 0) s.text_length = value * s.line_spacing;
                break;
            default: break;
        }
    } else if (family == '&' && group == 'a') {
        if (parameter == 'C') s.column = static_cast<std::int16_t>(std::clamp(value, 0, 255));
        if (parameter == 'R') s.y = s.top_margin + std::max(value, 0) * s.line_spacing;
    }
}

// With `apply` false only measures, so that a sequence cut by the end of a
// write takes effect once, when it is whole.
std::size_t pcl_parse(PrinterState& s, const std::uint8_t* p, std::size_t n, bool apply) {
    if (n < 2) return INCOMPLETE;
    const std::uint8_t family = p[1];
    if (family < 0x21 || family > 0x2F) {
        if (apply && family == 'E') reset(s);
        if (apply && family == '=') feed(s, s.line_spacing / 2);
        return 2;
    }
    std::size_t i = 2;
    std::uint8_t group = 0;
    if (i < n && p[i] >= 0x60 && p[i] <= 0x7E) group = p[i++];
    for (;;) {
        // The value: sign, digits, decimals (the decimals are dropped).
        bool negative = false;
        std::int32_t value = 0;
        if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
        while (i < n && (ascii_digit(static_cast<char>(p[i])) || p[i] == '.')) {
            if (p[i] == '.') {
                while (++i < n && ascii_digit(static_cast<char>(p[i]))) {
                }
                break;
            }
            value = std::min(value * 10 + (p[i] - '0'), 1 << 24);
            ++i;
        }
        if (i >= n) return INCOMPLETE;
        const std::uint8_t parameter = p[i++];
        if (parameter < 0x40 || parameter > 0x7E) return i - 1;  // not PCL: the byte is text
        if (negative) value = -value;
        if (!apply) {
            if (parameter < 0x60) return i;
            continue;
        }
        pcl_command(s, family, group, value, parameter);
        // Commands with data bytes after them.
        if ((parameter & ~0x20) == 'W' || (family == '&' && group == 'p' && (parameter & ~0x20) == 'X')) {
            s.skip += static_cast<std::size_t>(std::max(value, 0));
        }
        if (parameter < 0x60) return i;
    }
}

std::size_t pcl_sequence(PrinterState& s, const std::uint8_t* p, std::size_t n) {
    const std::size_t length = pcl_parse(s, p, n, false);
    if (length == INCOMPLETE) return length;
    return pcl_parse(s, p, length, true);
}

// Bytes after a single ESC that plain text printers take as a command.
std::size_t plain_sequence(const std::uint8_t*, std::size_t n) { return n < 2 ? INCOMPLETE : 2; }

std::size_t sequence(PrinterState& s, const std::uint8_t* p, std::size_t n) {
    const std::size_t window = std::min(n, LONGEST_SEQUENCE);
    std::size_t used = INCOMPLETE;
    switch (s.language) {
        case PrinterLanguage::ESC_P: used = escp_sequence(s, p, window); break;
        case PrinterLanguage::PCL: used = pcl_sequence(s, p, window); break;
        case PrinterLanguage::SCREEN:
        case PrinterLanguage::PLAIN_TEXT: used = plain_sequence(p, window); break;
    }
    // No command of the drivers is this long: the printer gives up on it.
    if (used == INCOMPLETE && window == LONGEST_SEQUENCE) return window;
    return used;
}

void control(PrinterState& s, std::uint8_t byte) {
    switch (byte) {
        case '\r': s.column = 0; break;
        case '\n':
            feed(s, s.line_spacing);
            // Epson's line feed also returns the carriage.
            if (s.language == PrinterLanguage::ESC_P) s.column = 0;
            break;
        case '\v':
            if (s.language == PrinterLanguage::ESC_P) {
                feed(s, s.line_spacing);
                s.column = 0;
            }
            break;
        case '\f':
            s.page_touched = s.page_touched || !s.page.glyphs.empty();
            eject(s);
            break;
        case '\t': tab(s); break;
        case '\b':
            if (s.column > 0) --s.column;
            break;
        default: break;  // NUL, BEL, SO, SI, DC1-DC4, CAN: nothing to print
    }
}

// Whatever is not a control code prints.
bool printable(std::uint8_t byte) { return byte >= 0x20 && byte != 0x7F; }

}  // namespace

PrinterState printer_start(PrinterLanguage language, std::int32_t paper_length) {
    PrinterState s;
    s.language = language;
    s.paper_length = paper_length > 0 ? paper_length : FORM_LENGTH;
    reset(s);
    s.y = s.top_margin;
    return s;
}

std::size_t printer_feed_page(PrinterState& s, const std::uint8_t* data, std::size_t n) {
    std::size_t i = 0;
    const std::size_t pages = s.done.size();
    // First finish a sequence that the last write cut.
    if (!s.pending.empty()) {
        const std::size_t held = s.pending.size();
        std::size_t used = INCOMPLETE;
        while (used == INCOMPLETE && i < n) {
            s.pending.push_back(data[i++]);
            used = sequence(s, s.pending.data(), s.pending.size());
        }
        if (used == INCOMPLETE) return n;
        // What the sequence did not take is printer data again.
        i = used > held ? used - held : 0;
        s.pending.clear();
        if (s.done.size() != pages) return i;
    }
    while (i < n) {
        if (s.skip > 0) {
            const std::size_t k = std::min(s.skip, n - i);
            s.skip -= k;
            i += k;
            continue;
        }
        const std::uint8_t byte = data[i];
        if (printable(byte)) {
            print(s, byte);
            ++i;
        } else if (byte == ESC) {
            const std::size_t used = sequence(s, data + i, n - i);
            if (used == INCOMPLETE) {
                s.pending.assign(data + i, data + n);
                return n;
            }
            i += used;
        } else {
            control(s, byte);
            ++i;
        }
        if (s.done.size() != pages) return i;
    }
    return i;
}

void printer_feed(PrinterState& s, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const std::size_t used = printer_feed_page(s, data, n);
        data += used;
        n -= used;
    }
}

bool same_state(const PrinterState& a, const PrinterState& b) {
    return a.language == b.language && a.paper_length == b.paper_length && a.page == b.page &&
           a.page_touched == b.page_touched && a.y == b.y && a.column == b.column && a.line_spacing == b.line_spacing &&
           a.top_margin == b.top_margin && a.text_length == b.text_length && a.tab_stops == b.tab_stops &&
           a.paper == b.paper && a.pending == b.pending && a.skip == b.skip;
}

void printer_end_page(PrinterState& s) {
    s.page_touched = s.page_touched || !s.page.glyphs.empty();
    eject(s);
}

void printer_finish(PrinterState& s) {
    s.pending.clear();
    if (!s.page.glyphs.empty()) {
        s.done.push_back(std::move(s.page));
        s.page = PrintedPage{};
    }
    s.page_touched = false;
}

}  // namespace casepad
