/*
 * Has pdftotext read a PDF and cuts its output into pages of lines or into words with boxes. The
 * plain text is split at form feeds, then at newlines, and each page is tidied on its own. The box
 * listing is scanned line by line, so a word belongs to the last page tag seen before it.
 */
#include "support/pdf_text.h"

#include <algorithm>

#include "support/command_output.h"

namespace casepad::test {

std::vector<std::string> split(const std::string& text, std::string_view end) {
    std::vector<std::string> parts;
    // The end mark must not be empty, or the position would never advance. With no further mark
    // the rest of the text is the last part; "a\n\nb\n" gives "a", "" and "b".
    for (std::size_t at = 0, next; at < text.size(); at = next + end.size()) {
        next = std::min(text.find(end, at), text.size());
        parts.push_back(text.substr(at, next - at));
    }
    return parts;
}

std::vector<std::string> tidy(std::vector<std::string> lines) {
    // On a line of spaces alone the search gives npos, and npos + 1 is 0, so the whole line goes.
    for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    std::size_t indent = std::string::npos;
    for (const std::string& l : lines) {
        if (!l.empty()) indent = std::min(indent, l.find_first_not_of(' '));
    }
    for (std::string& l : lines) {
        if (!l.empty()) l.erase(0, indent);
    }
    return lines;
}

std::vector<std::vector<std::string>> pdf_pages_text(const std::string& path) {
    const std::string text = command_output("pdftotext -layout -fixed 7.2 '" + path + "' - 2>/dev/null");
    std::vector<std::vector<std::string>> pages;
    for (const std::string& page : split(text, "\f")) pages.push_back(tidy(split(page, "\n")));
    return pages;
}

namespace {

double attribute(const std::string& line, const std::string& name) {
    // A missing attribute gives -1; otherwise the number is read up to its closing quote.
    const std::size_t at = line.find(name + "=\"");
    return at == std::string::npos ? -1 : std::stod(line.substr(at + name.size() + 2));
}

}  // namespace

std::vector<PdfPage> pdf_words(const std::string& path) {
    std::vector<PdfPage> pages;
    for (const std::string& line : split(command_output("pdftotext -bbox '" + path + "' - 2>/dev/null"), "\n")) {
        if (line.find("<page ") != std::string::npos) {
            pages.push_back(PdfPage{attribute(line, "width"), attribute(line, "height"), {}});
        } else if (line.find("<word ") != std::string::npos && !pages.empty()) {
            const std::size_t start = line.find('>') + 1;
            pages.back().words.push_back(PdfWord{attribute(line, "xMin"), attribute(line, "yMin"),
                                                 attribute(line, "xMax"), attribute(line, "yMax"),
                                                 line.substr(start, line.rfind("</word>") - start)});
        }
    }
    return pages;
}

}  // namespace casepad::test
