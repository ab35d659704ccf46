#include "pdf/pdf_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace casepad {

namespace {

constexpr std::size_t EMIT_BLOCK = 64 * 1024;

std::optional<long> number_after(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data() + i) return std::nullopt;
    return value;
}

// The dictionary of indirect object `number`, between "obj" and "endobj".
std::optional<std::string_view> object_body(std::string_view document, long number) {
    const std::string head = std::string("\n") + std::to_string(number) + " 0 obj\n";
    const std::size_t at = document.find(head);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + head.size();
    const std::size_t end = document.find("\nendobj", start);
    if (end == std::string_view::npos) return std::nullopt;
    return document.substr(start, end - start);
}

struct SourcePage {
    long object;
    std::string dictionary;  // for the copies, without cairo's page-number comment
};

std::optional<SourcePage> source_page(std::string_view document, std::uint32_t index) {
    const std::string marker = std::string("<< /Type /Page % ") + std::to_string(index + 1) + "\n";
    const std::size_t at = document.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    // "N 0 obj" on the line before.
    if (at < 2) return std::nullopt;
    const std::size_t line = document.rfind('\n', at - 2);
    if (line == std::string_view::npos) return std::nullopt;
    long object = 0;
    const auto [end, error] = std::from_chars(document.data() + line + 1, document.data() + at, object);
    if (error != std::errc{} || std::string_view(end, 6) != " 0 obj") return std::nullopt;
    const std::size_t close = document.find("\nendobj", at);
    if (close == std::string_view::npos) return std::nullopt;
    std::string dictionary = "<< /Type /Page\n";
    dictionary.append(document.substr(at + marker.size(), close - at - marker.size()));
    return SourcePage{object, std::move(dictionary)};
}

}  // namespace

int repeat_pages(std::string_view document, const std::vector<std::uint32_t>& order,
                  const std::function<bool(std::string_view)>& emit) {
    const std::size_t trailer_at = document.rfind("\ntrailer");
    const std::size_t startxref_at = document.rfind("\nstartxref");
    if (trailer_at == std::string_view::npos || startxref_at == std::string_view::npos) return -1;
    const std::string_view trailer = document.substr(trailer_at, startxref_at - trailer_at);
    const auto size = number_after(trailer, "/Size");
    const auto root = number_after(trailer, "/Root");
    const auto info = number_after(trailer, "/Info");
    const auto previous = number_after(document.substr(startxref_at), "startxref");
    if (!size || !root || !previous) return -1;
    const auto catalog = object_body(document, *root);
    if (!catalog) return -1;
    const auto tree = number_after(*catalog, "/Pages");
    if (!tree) return -1;

    std::vector<std::optional<SourcePage>> sources;
    for (const std::uint32_t index : order) {
        if (index >= sources.size()) sources.resize(index + 1);
        if (!sources[index]) {
            sources[index] = source_page(document, index);
            if (!sources[index]) return -1;
        }
    }

    for (std::size_t at = 0; at < document.size(); at += EMIT_BLOCK) {
        if (!emit(document.substr(at, EMIT_BLOCK))) return 0;
    }

    // The first showing of a page is cairo's own page object; each repeat a
    // new object numbered from /Size on.
    std::string out;
    std::size_t offset = document.size();
    std::vector<std::size_t> offsets;  // of the new page objects
    std::vector<bool> shown(sources.size(), false);
    bool ok = true;
    const auto flush = [&](bool always) {
        if (ok && (always || out.size() >= EMIT_BLOCK)) {
            ok = emit(out);
            offset += out.size();
            out.clear();
        }
    };

    const std::size_t tree_offset = offset;
    out += std::to_string(*tree) + " 0 obj\n<< /Type /Pages\n   /Kids [";
    long next_object = *size;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t index = order[i];
        out += i % 8 == 0 ? "\n      " : " ";
        out += std::to_string(shown[index] ? next_object++ : sources[index]->object) + " 0 R";
        shown[index] = true;
        flush(false);
    }
    out += std::string(" ]\n   /Count ") + std::to_string(order.size()) + "\n>>\nendobj\n";

    std::fill(shown.begin(), shown.end(), false);
    next_object = *size;
    for (const std::uint32_t index : order) {
        if (!shown[index]) {
            shown[index] = true;
            continue;
        }
        offsets.push_back(offset + out.size());
        out += std::to_string(next_object++) + " 0 obj\n" + sources[index]->dictionary + "\nendobj\n";
        flush(false);
    }

    const std::size_t xref_offset = offset + out.size();
    char entry[32];
    out += std::string("xref\n") + std::to_string(*tree) + " 1\n";
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", tree_offset);
    out += entry;
    if (!offsets.empty()) {
        out += std::to_string(*size) + " " + std::to_string(offsets.size()) + "\n";
        for (const std::size_t at : offsets) {
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
            out += entry;
            flush(false);
        }
    }
    out += std::string("trailer\n<< /Size ") + std::to_string(next_object) + "\n   /Root " + std::to_string(*root) + " 0 R\n";
    if (info) out += std::string("   /Info ") + std::to_string(*info) + " 0 R\n";
    out += std::string("   /Prev ") + std::to_string(*previous) + "\n>>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    flush(true);
    return ok ? 1 : 0;
}

}  // namespace casepad
