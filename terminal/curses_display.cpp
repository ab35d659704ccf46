// The screen model drawn in the terminal through ncursesw.
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/display.h"
#include "platform/screen_model.h"
#include "platform/signals.h"
#include "terminal/attribute_colours.h"
#include "platform/cp437.h"
#include "terminal/terminal_internal.h"
#include "terminal/terminfo.h"

namespace casepad {

namespace {

struct Glyph {
    wchar_t ch = L' ';
    attr_t attrs = A_NORMAL;  // A_ALTCHARSET for line drawing
};

struct Look {
    bool known = false;
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

std::array<Glyph, 256> glyphs{};
std::array<Look, 256> looks{};
ColourMode colour_mode = ColourMode::NONE;
// Colour pairs are made as attributes first appear: foreground * 8 + background.
std::array<short, 16 * 8> pairs{};
int next_pair = 1;

// The cursor's cell in colours: a look of its own, neither the field's nor
// the window's; 0 when the pairs ran out.  Underline only where terminfo's
// ncv lets it go with colours (not on the Linux console).
short cursor_pair = 0;
bool underline_with_colours = true;

bool too_small = false;
bool redraw_all = true;
unsigned shown_changes = 0;

const cchar_t* wide_acs(AcsGlyph g) {
    switch (g) {
        case AcsGlyph::ULCORNER: return WACS_ULCORNER;
        case AcsGlyph::URCORNER: return WACS_URCORNER;
        case AcsGlyph::LLCORNER: return WACS_LLCORNER;
        case AcsGlyph::LRCORNER: return WACS_LRCORNER;
        case AcsGlyph::HLINE: return WACS_HLINE;
        case AcsGlyph::VLINE: return WACS_VLINE;
        case AcsGlyph::LTEE: return WACS_LTEE;
        case AcsGlyph::RTEE: return WACS_RTEE;
        case AcsGlyph::TTEE: return WACS_TTEE;
        case AcsGlyph::BTEE: return WACS_BTEE;
        case AcsGlyph::PLUS: return WACS_PLUS;
        case AcsGlyph::CKBOARD: return WACS_CKBOARD;
        case AcsGlyph::BLOCK: return WACS_BLOCK;
        case AcsGlyph::BULLET: return WACS_BULLET;
        case AcsGlyph::DIAMOND: return WACS_DIAMOND;
        case AcsGlyph::DEGREE: return WACS_DEGREE;
        case AcsGlyph::PLMINUS: return WACS_PLMINUS;
        case AcsGlyph::LEQUAL: return WACS_LEQUAL;
        case AcsGlyph::GEQUAL: return WACS_GEQUAL;
        case AcsGlyph::PI: return WACS_PI;
        case AcsGlyph::STERLING: return WACS_STERLING;
        case AcsGlyph::UARROW: return WACS_UARROW;
        case AcsGlyph::DARROW: return WACS_DARROW;
        case AcsGlyph::LARROW: return WACS_LARROW;
        case AcsGlyph::RARROW: return WACS_RARROW;
        case AcsGlyph::NONE: break;
    }
    return nullptr;
}

Glyph narrow_glyph(std::uint8_t byte, bool line_drawing) {
    const NarrowGlyph n = cp437_narrow(byte);
    if (line_drawing && n.acs != AcsGlyph::NONE) {
        wchar_t text[CCHARW_MAX + 1] = {};
        attr_t attrs = A_NORMAL;
        short pair = 0;
        if (getcchar(wide_acs(n.acs), text, &attrs, &pair, nullptr) != ERR && text[0] != 0) {
            return {text[0], attrs & A_ALTCHARSET};
        }
    }
    return {static_cast<wchar_t>(n.ascii), A_NORMAL};
}

short pair_for(short fore, short back) {
    short& pair = pairs[static_cast<std::size_t>(fore * 8 + back)];
    if (pair == 0 && next_pair < COLOR_PAIRS && init_pair(static_cast<short>(next_pair), fore, back) == OK) {
        pair = static_cast<short>(next_pair++);
    }
    return pair;  // 0, the terminal's own colours, once the pairs run out
}

const Look& look_for(std::uint8_t attr) {
    Look& look = looks[attr];
    if (look.known) return look;
    const CellColours c = colours_for_attribute(attr, colour_mode);
    look.attrs = A_NORMAL;
    if (c.bold) look.attrs |= A_BOLD;
    if (c.reverse) look.attrs |= A_REVERSE;
    if (c.blink) look.attrs |= A_BLINK;
    look.pair = c.foreground >= 0 ? pair_for(c.foreground, c.background) : 0;
    look.known = true;
    return look;
}

// The cell under a field's cursor, drawn by the program: a terminal's own
// cursor may be a thin line in the cell's colours, or a block that inverts
// what the field already shows inverted, and so all but vanish.  With
// colours the cell has colours of its own (bright white on magenta), apart
// from both the field's and the window's; without, the cell's colours are
// swapped.  Overtype is underlined besides, insert bold; an empty place in
// insert shows a bar (a left half block), as bold shows nothing on a blank.
// Without colours the bar is kept for the field's first place (nothing of the
// field before it, `in_field` false): after a cell of the field its half in
// the field's background would run on into that cell as one wide block, so
// there the cell is a blank in the swapped colours.
// The field's shade becomes a blank: a pattern and its inverse look alike.
// The terminal's cursor stays on this cell, where screen readers follow it.
void set_cursor_cell(cchar_t& out, const Cell& cell, std::uint8_t shape, bool in_field) {
    constexpr std::uint8_t LEFT_HALF_BLOCK = 0xDD;
    const bool shade = cell.ch >= 176 && cell.ch <= 178;
    const bool empty = shade || cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
    const bool coloured = colour_mode != ColourMode::NONE && cursor_pair != 0;
    std::uint8_t shown = shade ? std::uint8_t{' '} : cell.ch;
    if (empty && shape == CURSOR_BLOCK && !coloured && !in_field) shown = LEFT_HALF_BLOCK;
    const Glyph& glyph = glyphs[shown];
    const Look& look = look_for(cell.attr);
    attr_t attrs = glyph.attrs;
    short pair = look.pair;
    if (coloured) {
        pair = cursor_pair;
        if (colour_mode == ColourMode::EIGHT) attrs |= A_BOLD;
    } else {
        attrs |= look.attrs ^ A_REVERSE;
    }
    if (shape == CURSOR_BLOCK) {
        attrs |= A_BOLD;
    } else if (!coloured || underline_with_colours) {
        attrs |= A_UNDERLINE;
    }
    const wchar_t text[2] = {glyph.ch, L'\0'};
    setcchar(&out, text, attrs, pair, nullptr);
}

void draw_model(const ScreenModel& model) {
    const bool on_screen = model.cursor_row < SCREEN_ROWS && model.cursor_col < SCREEN_COLS;
    const bool cursor_shown = on_screen && model.cursor_shape != CURSOR_HIDDEN;
    std::array<cchar_t, SCREEN_COLS + 1> line{};
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const Cell& cell = model.cells[static_cast<std::size_t>(row * SCREEN_COLS + col)];
            cchar_t& out = line[static_cast<std::size_t>(col)];
            if (cursor_shown && row == model.cursor_row && col == model.cursor_col) {
                const std::size_t at = static_cast<std::size_t>(row * SCREEN_COLS + col);
                set_cursor_cell(out, cell, model.cursor_shape, col > 0 && model.cells[at - 1].attr == cell.attr);
                continue;
            }
            const Glyph& glyph = glyphs[cell.ch];
            const Look& look = look_for(cell.attr);
            const wchar_t text[2] = {glyph.ch, L'\0'};
            setcchar(&out, text, glyph.attrs | look.attrs, look.pair, nullptr);
        }
        // Puts the cells without moving the cursor, so the bottom-right one
        // cannot scroll the terminal.
        mvwadd_wchnstr(stdscr, row, 0, line.data(), SCREEN_COLS);
    }
    if (on_screen) wmove(stdscr, model.cursor_row, model.cursor_col);
    // Shown only where a field waits for input, in the shape of its mode.
    if (cursor_shown) {
        terminal_cursor_shape(model.cursor_shape);
        curs_set(1);
    } else {
        curs_set(0);
    }
}

void draw_notice(int rows, int cols) {
    werase(stdscr);
    char size[64];
    std::snprintf(size, sizeof size, "Please enlarge it (now %dx%d).", cols, rows);
    const char* notice[] = {"CASEPAD needs a terminal of 80x25.", size, "Ctrl+C ends the program."};
    for (int i = 0; i < 3 && i < rows; ++i) mvwaddnstr(stdscr, i, 0, notice[i], cols);
    curs_set(0);
}

void apply_resize() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    // The terminal may have reflowed what it showed: paint every cell again.
    werase(stdscr);
    clearok(curscr, TRUE);
    redraw_all = true;
}

struct TerminalDisplay final : Display {
    void present(const ScreenModel& model) override {
        if (signal_take_resize()) apply_resize();
        if (!redraw_all && model.changes == shown_changes) return;
        redraw_all = false;
        shown_changes = model.changes;
        int rows = 0;
        int cols = 0;
        getmaxyx(stdscr, rows, cols);
        too_small = rows < SCREEN_ROWS || cols < SCREEN_COLS;
        if (too_small) {
            draw_notice(rows, cols);
        } else {
            draw_model(model);
        }
        wrefresh(stdscr);
    }
    void bell() override { beep(); }
    bool resized() override { return signal_resize_pending(); }
    void repaint() override {
        clearok(curscr, TRUE);
        redraw_all = true;
        // Whatever else wrote there may have set the cursor's shape too.
        terminal_cursor_forget();
    }
};

TerminalDisplay the_display;

}  // namespace

Display& terminal_display() { return the_display; }

void terminal_display_setup(bool utf8) {
    colour_mode = ColourMode::NONE;
    // NO_COLOR: reverse video and bold alone, as command-line programs agree.
    const char* no_colour = std::getenv("NO_COLOR");
    const bool colours_refused = no_colour != nullptr && *no_colour != '\0';
    if (!colours_refused && has_colors() && start_color() == OK) {
        if (COLORS >= 16) {
            colour_mode = ColourMode::SIXTEEN;
        } else if (COLORS >= 8) {
            colour_mode = ColourMode::EIGHT;
        }
    }
    const bool line_drawing = terminfo_has("acsc");
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const auto wide = static_cast<wchar_t>(cp437_to_unicode(byte));
        glyphs[byte] = utf8 && wcwidth(wide) == 1 ? Glyph{wide, A_NORMAL} : narrow_glyph(byte, line_drawing);
    }
    terminal_cursor_setup();
    looks = {};
    pairs = {};
    next_pair = 1;
    constexpr short WHITE = 7, MAGENTA = 5;
    cursor_pair = colour_mode == ColourMode::NONE
                      ? 0
                      : pair_for(colour_mode == ColourMode::SIXTEEN ? static_cast<short>(WHITE + 8) : WHITE, MAGENTA);
    constexpr int NO_UNDERLINE = 2;  // ncv's bit for A_UNDERLINE
    const int ncv = terminfo_number("ncv");
    underline_with_colours = ncv < 0 || (ncv & NO_UNDERLINE) == 0;
    redraw_all = true;
}

void terminal_display_check_resize() {
    if (!signal_take_resize()) return;
    apply_resize();
    the_display.present(screen_model());
}

bool terminal_display_too_small() { return too_small; }

}  // namespace casepad
