// A PDF's text as poppler's pdftotext reads it back, for tests that check
// what the program printed without sharing its code: the pages' lines laid
// out in columns, and the words with their boxes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace casepad::test {

// The parts of `text` between each `end`; a last `end` starts no empty part.
std::vector<std::string> split(const std::string& text, std::string_view end);

// Lines without trailing spaces, the blank lines above and below the text
// and the indent that all lines share (the printer's left offset) left off.
std::vector<std::string> tidy(std::vector<std::string> lines);

// Each page's tidy lines as pdftotext lays them out at 10 characters per inch.
std::vector<std::vector<std::string>> pdf_pages_text(const std::string& path);

// A word of pdftotext -bbox, its box in points from the page's top left.
struct PdfWord {
    double x_min, y_min, x_max, y_max;
    std::string text;
};
struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};

// Words with their boxes, page by page.
std::vector<PdfPage> pdf_words(const std::string& path);

}  // namespace casepad::test
