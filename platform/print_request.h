// What a print run asks of the output it opens: the language of the bytes it
// will send, and what a PDF made of them needs beyond the bytes.  The ports,
// the Disk File and the PDF rendition all take it; none of them needs to know
// the drivers.
#pragma once

#include <cstdint>
#include <string>

namespace casepad {

// What a printer makes of the bytes.  The Screen driver's bytes are plain
// text for the terminal, its pages ended by the key prompt, not by a byte.
enum class PrinterLanguage : std::uint8_t { SCREEN, PLAIN_TEXT, ESC_P, PCL };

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

struct PrintRequest {
    PrinterLanguage language = PrinterLanguage::PLAIN_TEXT;
    std::string title;  // what names the notebook (a PDF's Title); empty: none
    std::string paper;  // a paper name the user chose; empty: the destination's, else the system's
};

}  // namespace casepad
