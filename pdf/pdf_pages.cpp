#include "pdf/pdf_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pdf_form.h"
#include "platform/text.h"

namespace casepad {

namespace {

// The original goes out in pieces of the size at which UpdateWriter flushes too.
constexpr std::size_t EMIT_BLOCK = 64 * 1024;

// The integer behind the first `key`: "/Root 12 0 R" gives 12, the object number of the reference.
// The key is matched as plain text, so `text` must be cut such that its first match is the right
// one.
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

// Where each object of the file starts, from the cross-reference table
// `xref` points at (as cairo writes it: a table, not a stream); empty when
// there is no such table.
std::vector<std::size_t> object_offsets(std::string_view document, std::size_t xref) {
    constexpr std::size_t ENTRY = 20;  // "oooooooooo ggggg n \n"
    if (xref >= document.size() || document.substr(xref, 4) != "xref") return {};
    std::vector<std::size_t> offsets;
    std::size_t at = xref + 4;
    for (;;) {
        while (at < document.size() && (document[at] == '\n' || document[at] == '\r' || document[at] == ' ')) ++at;
        if (document.substr(at, 7) == "trailer") return offsets;
        std::size_t first = 0;
        std::size_t count = 0;
        const char* const end = document.data() + document.size();
        const auto [after_first, e1] = std::from_chars(document.data() + at, end, first);
        if (e1 != std::errc{} || after_first == end || *after_first != ' ') return {};
        const auto [after_count, e2] = std::from_chars(after_first + 1, end, count);
        if (e2 != std::errc{} || count > document.size() / ENTRY) return {};
        at = static_cast<std::size_t>(after_count - document.data());
        while (at < document.size() && (document[at] == '\n' || document[at] == '\r' || document[at] == ' ')) ++at;
        if (at + count * ENTRY > document.size()) return {};
        if (offsets.size() < first + count) offsets.resize(first + count, 0);
        for (std::size_t k = 0; k < count; ++k, at += ENTRY) {
            std::size_t offset = 0;
            const auto [_, e3] = std::from_chars(document.data() + at, document.data() + at + 10, offset);
            if (e3 != std::errc{}) return {};
            offsets[first + k] = document[at + 17] == 'n' ? offset : 0;
        }
    }
}

// The body of indirect object `number`, between "obj" and "endobj", found
// where the cross-reference table says it starts.
std::optional<std::string_view> object_body(std::string_view document, const std::vector<std::size_t>& offsets,
                                            long number) {
    if (number <= 0 || static_cast<std::size_t>(number) >= offsets.size()) return std::nullopt;
    const std::size_t at = offsets[static_cast<std::size_t>(number)];
    const std::string head = std::to_string(number) + " 0 obj";
    if (at == 0 || document.substr(at, head.size()) != head) return std::nullopt;
    const std::size_t start = at + head.size();
    const std::size_t end = document.find("endobj", start);
    if (end == std::string_view::npos) return std::nullopt;
    return trimmed(document.substr(start, end - start), "\n\r ");
}

// The objects an array of references names: "[ 3 0 R 7 0 R ]".
std::vector<long> references(std::string_view array) {
    std::vector<long> numbers;
    const char* at = array.data();
    const char* const end = array.data() + array.size();
    while (at < end) {
        while (at < end && (*at < '0' || *at > '9')) ++at;
        long number = 0;
        long generation = 0;
        const auto [after, e1] = std::from_chars(at, end, number);
        if (e1 != std::errc{}) break;
        const auto [after_generation, e2] = std::from_chars(after + (after < end ? 1 : 0), end, generation);
        if (e2 != std::errc{}) break;
        at = after_generation;
        while (at < end && *at == ' ') ++at;
        if (at < end && *at == 'R') numbers.push_back(number);
    }
    return numbers;
}

// A dictionary without the comments cairo writes in it (its page number):
// a page's dictionary holds no string for a '%' to be part of.
std::string without_comments(std::string_view dictionary) {
    std::string out;
    for (std::size_t at = 0; at < dictionary.size();) {
        const std::size_t percent = dictionary.find('%', at);
        out.append(dictionary.substr(at, percent == std::string_view::npos ? percent : percent - at));
        if (percent == std::string_view::npos) break;
        out.resize(trimmed_end(out, " ").size());
        at = dictionary.find('\n', percent);
        if (at == std::string_view::npos) break;
    }
    return out;
}

// A page of the original: the object number that its first showing keeps, and the text from which
// the objects of repeats, or of pages with fields, are written.
struct SourcePage {
    long object;
    std::string dictionary;  // for the copies, without cairo's page-number comment
};

}  // namespace

namespace {

// What the update takes from the original's trailer and catalogue.
struct OriginalEnd {
    long size;                 // the first free object number
    long root;                 // the catalogue
    std::optional<long> info;  // the document information, if any
    long previous;             // the original's cross-reference section
    long tree;                 // the page tree, which the update replaces
    std::vector<std::size_t> offsets;  // where each of the original's objects starts
};

std::optional<OriginalEnd> original_end(std::string_view document) {
    const std::size_t trailer_at = document.rfind("\ntrailer");
    const std::size_t startxref_at = document.rfind("\nstartxref");
    if (trailer_at == std::string_view::npos || startxref_at == std::string_view::npos) return std::nullopt;
    const std::string_view trailer = document.substr(trailer_at, startxref_at - trailer_at);
    const auto size = number_after(trailer, "/Size");
    const auto root = number_after(trailer, "/Root");
    const auto previous = number_after(document.substr(startxref_at), "startxref");
    if (!size || !root || !previous || *previous < 0) return std::nullopt;
    std::vector<std::size_t> offsets = object_offsets(document, static_cast<std::size_t>(*previous));
    const auto catalog = object_body(document, offsets, *root);
    if (!catalog) return std::nullopt;
    const auto tree = number_after(*catalog, "/Pages");
    if (!tree) return std::nullopt;
    return OriginalEnd{*size, *root, number_after(trailer, "/Info"), *previous, *tree, std::move(offsets)};
}

// The page objects that `order` shows, by their 0-based page, as the page
// tree lists them (cairo's tree is one level); empty when one of them
// cannot be found.
std::vector<std::optional<SourcePage>> source_pages(std::string_view document, const OriginalEnd& end,
                                                    const std::vector<std::uint32_t>& order) {
    const auto tree = object_body(document, end.offsets, end.tree);
    if (!tree) return {};
    const std::size_t kids = tree->find("/Kids");
    const std::size_t close = tree->find(']', kids);
    if (kids == std::string_view::npos || close == std::string_view::npos) return {};
    const std::vector<long> pages = references(tree->substr(kids + 5, close - kids - 5));
    std::vector<std::optional<SourcePage>> sources;
    for (const std::uint32_t index : order) {
        if (index >= pages.size()) return {};
        if (index >= sources.size()) sources.resize(index + 1);
        if (sources[index]) continue;
        const auto page = object_body(document, end.offsets, pages[index]);
        if (!page || page->find("/Type /Pages") != std::string_view::npos) return {};
        sources[index] = SourcePage{pages[index], without_comments(*page)};
    }
    return sources;
}

// The new page tree: the first showing of a page is cairo's own page
// object, each repeat a new object numbered from `first_repeat` on.
void write_page_tree(UpdateWriter& w, const OriginalEnd& end, const std::vector<std::uint32_t>& order,
                     const std::vector<std::optional<SourcePage>>& sources, long first_repeat) {
    std::vector<bool> shown(sources.size(), false);
    // The new tree takes the old one's number, so the catalogue's /Pages reference leads to it
    // without a change.
    w.begin_object(end.tree);
    w.out += "<< /Type /Pages\n   /Kids [";
    long next_object = first_repeat;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t index = order[i];
        w.out += i % 8 == 0 ? "\n      " : " ";
        // With pages 0 and 1 as objects 5 and 8 and first_repeat 20, the order 0, 0, 1 gives the
        // kids 5, 20 and 8. write_pages has to count in the same way, or the tree would point at
        // the wrong objects.
        w.out += std::to_string(shown[index] ? next_object++ : sources[index]->object) + " 0 R";
        shown[index] = true;
        w.flush(false);
    }
    w.out += std::string(" ]\n   /Count ") + std::to_string(order.size()) + "\n>>";
    w.end_object();
}

// A dictionary with `entry` added at its end.
std::string with_entry(std::string_view dictionary, std::string_view entry) {
    // The last ">>" closes the outermost dictionary, as nested ones end before it. The text must
    // contain one.
    const std::size_t close = dictionary.rfind(">>");
    std::string out(dictionary.substr(0, close));
    out += "   ";
    out += entry;
    out += "\n";
    out += dictionary.substr(close);
    return out;
}

// The page object of each repeat and, for a form, every page with its
// fields; the roots of the pages' fields.
std::vector<long> write_pages(UpdateWriter& w, const std::vector<std::uint32_t>& order,
                              const std::vector<std::optional<SourcePage>>& sources, long first_repeat,
                              const PageForm* form, const FormLooks& looks) {
    std::vector<bool> shown(sources.size(), false);
    std::vector<long> roots;
    std::vector<FieldNode> tree;
    if (form != nullptr) tree = field_tree(*form->fields);
    long next_object = first_repeat;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t index = order[i];
        const bool repeat = shown[index];
        shown[index] = true;
        const long number = repeat ? next_object++ : sources[index]->object;
        if (form == nullptr) {
            if (!repeat) continue;
            w.begin_object(number);
            w.out += sources[index]->dictionary;
            w.end_object();
            continue;
        }
        const PageFields fields =
            write_page_fields(w, *form->fields, tree, form->rects[index], "p" + std::to_string(i + 1), number, looks);
        roots.push_back(fields.root);
        w.begin_object(number);
        w.out += with_entry(sources[index]->dictionary, fields.annots);
        w.end_object();
    }
    return roots;
}

// The cross-reference section of the replaced and the new objects and the
// trailer that links it to the original's.
void write_update_end(UpdateWriter& w, const OriginalEnd& end) {
    // Taken before "xref" is added, because startxref must give the place of that word.
    const std::size_t xref_offset = w.at();
    char entry[32];
    w.out += "xref\n";
    // Rising by object number; the new objects, numbered from the original's /Size on, then
    // continue the order.
    std::sort(w.replaced.begin(), w.replaced.end());
    for (const auto& [number, at] : w.replaced) {
        // The format fixes an entry at 20 bytes, line end included: offset 1234 becomes
        // "0000001234 00000 n " and a newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        w.out += std::to_string(number) + " 1\n" + entry;
    }
    if (!w.new_offsets.empty()) {
        w.out += std::to_string(end.size) + " " + std::to_string(w.new_offsets.size()) + "\n";
        for (const std::size_t at : w.new_offsets) {
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
            w.out += entry;
            w.flush(false);
        }
    }
    // /Size covers old and new objects: 40 in the original and 3 new ones give 43.
    w.out += std::string("trailer\n<< /Size ") + std::to_string(w.next_free()) + "\n   /Root " +
             std::to_string(end.root) + " 0 R\n";
    if (end.info) w.out += std::string("   /Info ") + std::to_string(*end.info) + " 0 R\n";
    w.out += std::string("   /Prev ") + std::to_string(end.previous) + "\n>>\nstartxref\n" +
             std::to_string(xref_offset) + "\n%%EOF\n";
}

// The same as a cross-reference stream (PDF 1.5), compressed where the
// objects are: an entry a type (1 an object in place, 2 one in an object
// stream), the offset or the stream's number in as few bytes as the
// largest needs, and the place in its stream.
void write_update_end_stream(UpdateWriter& w, const OriginalEnd& end) {
    w.write_pack();
    const long number = w.reserve();
    const std::size_t xref_offset = w.at();
    w.new_offsets.back() = xref_offset;
    int width = 1;
    while (width < 8 && (xref_offset >> (8 * width)) != 0) ++width;
    std::sort(w.replaced.begin(), w.replaced.end());
    std::string index;
    for (const auto& entry : w.replaced) index += std::to_string(entry.first) + " 1 ";
    index += std::to_string(end.size) + " " + std::to_string(w.new_offsets.size());
    std::string entries;
    const auto put = [&entries, width](int type, std::size_t field, std::uint32_t place) {
        entries += static_cast<char>(type);
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) entries += static_cast<char>(field >> shift);
        entries += static_cast<char>(place >> 8);
        entries += static_cast<char>(place & 0xFF);
    };
    for (const auto& entry : w.replaced) put(1, entry.second, 0);
    for (std::size_t k = 0; k < w.new_offsets.size(); ++k) {
        const bool packed = w.new_index[k] != UpdateWriter::UNPACKED;
        put(packed ? 2 : 1, w.new_offsets[k], packed ? w.new_index[k] : 0);
    }
    std::string data;
    const bool deflated = w.deflate && w.deflate(entries, data);
    if (!deflated) data = std::move(entries);
    w.begin_object(number, true);
    w.out += "<< /Type /XRef /Size " + std::to_string(w.next_free()) + " /Index [" + index + "] /W [1 " +
             std::to_string(width) + " 2]\n   /Root " + std::to_string(end.root) + " 0 R";
    if (end.info) w.out += " /Info " + std::to_string(*end.info) + " 0 R";
    w.out += " /Prev " + std::to_string(end.previous) + (deflated ? " /Filter /FlateDecode" : "") + " /Length " +
             std::to_string(data.size()) + " >>\nstream\n";
    w.out += data;
    w.out += "\nendstream\n";
    w.end_object();
    w.out += "startxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
}

}  // namespace

int repeat_pages(std::string_view document, const std::vector<std::uint32_t>& order,
                 const std::function<bool(std::string_view)>& emit, const PageForm* form) {
    const std::optional<OriginalEnd> end = original_end(document);
    if (!end) return -1;
    const std::vector<std::optional<SourcePage>> sources = source_pages(document, *end, order);
    if (sources.empty() && !order.empty()) return -1;
    const std::optional<std::string_view> catalog = object_body(document, end->offsets, end->root);
    if (!catalog) return -1;

    for (std::size_t at = 0; at < document.size(); at += EMIT_BLOCK) {
        if (!emit(document.substr(at, EMIT_BLOCK))) return 0;
    }
    UpdateWriter w{.emit = emit, .offset = document.size(), .first_new = end->size};
    FormLooks looks;
    if (form != nullptr) {
        w.compact = true;
        w.deflate = form->deflate;
        looks = write_form_looks(w, *form->marks);
    }
    std::size_t distinct = 0;
    for (const auto& source : sources) distinct += source ? 1 : 0;
    const long first_repeat = w.reserve(order.size() - distinct);
    write_page_tree(w, *end, order, sources, first_repeat);
    const std::vector<long> roots = write_pages(w, order, sources, first_repeat, form, looks);
    if (form != nullptr) {
        w.begin_object(end->root);
        w.out += with_entry(*catalog, acro_form_entry(roots, looks));
        w.end_object();
        write_update_end_stream(w, *end);
    } else {
        write_update_end(w, *end);
    }
    w.flush(true);
    return w.ok ? 1 : 0;
}

}  // namespace casepad
