// What a print run asks of the output it opens: the language of the bytes it
// will send, and what a PDF made of them needs beyond the bytes.  The ports,
// the Disk File and the PDF rendition all take it; none of them needs to know
// the drivers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_notebook.h"

namespace casepad {

// What a printer makes of the bytes.  The Screen driver's bytes are plain
// text for the terminal, its pages ended by the key prompt, not by a byte.
enum class PrinterLanguage : std::uint8_t { SCREEN, PLAIN_TEXT, ESC_P, PCL };

// The notebook's line, in columns: what a page's rules span and what a PDF
// centres on its sheet.
inline constexpr int NOTEBOOK_LINE_COLUMNS = 79;

// A sheet and the margins at its edges that the printer cannot reach, in
// PostScript points (1/72 inch).
struct Paper {
    std::string name;  // as libpaper or the destination names it ("a4", "na_letter_8.5x11in")
    double width = 0;
    double height = 0;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    bool margins_known = false;  // false: the four margins say nothing
};

// One field of a fillable PDF page, on the page's character grid: line 0 is
// the line the page's first byte is written on, column 0 the line's first
// column.  Every page of a run has the same fields.
enum class FormFieldKind : std::uint8_t {
    MARKS,  // one cell of `columns` characters on `line`: a list of the form's marks to pick from
    TEXT,   // a one-line text field over `columns` characters
    NOTES,  // a multi-line text field, `lines` lines from `line` down
};
struct FormField {
    FormFieldKind kind = FormFieldKind::MARKS;
    std::string name;  // unique on its page, parts joined by '.'; the PDF puts the page's part before it
    int line = 0;
    int column = 0;
    int columns = 1;
    int lines = 1;
    std::string label;   // what a screen reader says for it (UTF-8); empty: its name
    int max_length = 0;  // a text field's most characters, written in a fixed size; 0: any, sized to fit
};

// A fillable PDF laid out for a hand, drawn from a game's lists rather than
// from a printer's page: one game a page, as narrow as a phone's screen and
// as tall as the game needs.  Text is UTF-8; the fields' places (line,
// column) are left to the PDF, which puts each where it draws its cell.
struct HandRow {
    std::string name;
    std::vector<FormField> cells;  // in the order of the players
};
struct HandList {
    std::string heading;
    std::vector<HandRow> rows;
};
struct HandForm {
    std::string title;                // the game's name, on top of every page
    std::string players_heading;      // over the initials
    std::vector<FormField> initials;  // each player's; empty without players
    std::vector<HandList> lists;
    int pages_per_page = 2;  // form pages for each page of the run's bytes: a page's games
};

struct PrintRequest {
    PrinterLanguage language = PrinterLanguage::PLAIN_TEXT;
    std::string title;            // what names the notebook (a PDF's Title); empty: none
    std::string paper;            // a paper name the user chose; empty: the destination's, else the system's
    std::vector<FormField> form;  // not empty: a PDF made of the bytes is a form with these fields on every page
    std::vector<std::string> form_marks;  // a MARKS field's choices in order (UTF-8), the first its empty one
    // Set: the PDF is this form, a page of it for each page end the run tells
    // (stream_end_page), however many lines the bytes' page takes.
    std::optional<HandForm> hand;
    // What a page for a browser shows (a Disk File named *.html), made only
    // for such a page: a run to a printer does not pay for its text.
    std::function<WebNotebook()> notebook;
};

}  // namespace casepad
