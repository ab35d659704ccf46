// The form's objects, written into the update that pdf_pages makes.
#include "pdf/pdf_form.h"

#include <algorithm>
#include <string_view>

#include "pdf/form_font.h"
#include "platform/text.h"

namespace casepad {

namespace {

constexpr const char* TEXT_LOOK = "/Helv 0 Tf 0 g";  // auto-sized, black
// The /Ff flag bits, which the PDF format counts from 1: bit 13 makes a text field multiline, bit
// 18 turns a choice field into a combo box.
constexpr int MULTILINE = 1 << 12;
constexpr int COMBO = 1 << 17;
// The Print bit of an annotation's /F; without it a widget shows on screen but is left off the
// paper.
constexpr int PRINTED = 4;
// Helvetica's widest capital (W) and the marks' glyphs, in text space.
constexpr double WIDEST_LETTER = 0.944;
// The same advance that write_marks_font declares as 838 thousandths for both marks; the two must
// change together, or font_size would misjudge what fits.
constexpr double MARK_WIDTH = 0.838;
constexpr double PADDING = 1.5;  // each side, as readers leave inside a field

// A coordinate to the hundredth of a point, without trailing zeros; in
// whole hundredths, since the C++ runtime's floating-point formatting would
// bring the maths library into every start.
void append_number(std::string& out, double value) {
    // Written as a negated range so that NaN, which fails both comparisons, comes out as 0 too.
    // The bound also keeps value * 100 well inside long long.
    if (!(value > -1e15 && value < 1e15)) {
        out += '0';
        return;
    }
    // The cast truncates, so half a hundredth is added away from zero first: 7.256 becomes 726 and
    // prints as 7.26, while -0.004 becomes 0 and prints without a minus sign.
    const auto hundredths = static_cast<long long>(value * 100 + (value < 0 ? -0.5 : 0.5));
    const long long whole = hundredths / 100;
    long long fraction = hundredths % 100;
    // The sign is taken from the hundredths, not from the whole part, which is 0 for -0.5 and
    // would lose it. The remainder of a negative number is negative as well, hence the flip.
    if (hundredths < 0) {
        out += '-';
        fraction = -fraction;
    }
    out += std::to_string(whole < 0 ? -whole : whole);
    if (fraction == 0) return;
    out += '.';
    // The tens digit is written even when it is 0, so 7.05 keeps its zero; the second digit is
    // dropped when it is 0, so 7.20 prints as 7.2.
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
}

// An indirect reference; the generation is fixed at 0.
void append_reference(std::string& out, long number) {
    out += std::to_string(number);
    out += " 0 R";
}

// A PDF string of any bytes.
void append_string(std::string& out, std::string_view text) {
    out += '(';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Parentheses and the backslash have a meaning of their own inside a PDF string and need a
        // backslash before them.
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            // Three octal digits in all cases, so that a digit following in the text is not read
            // as part of the escape: byte 0xE9 becomes \351, a line feed \012.
            const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                  static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
            out.append(octal, sizeof octal);
        } else {
            out += c;
        }
    }
    out += ')';
}

// Exactly four digits, highest first, of the low 16 bits; leading zeros stay, since a hex string
// is read by fixed-width units.
void append_hex16(std::string& out, unsigned value) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += DIGITS[(value >> shift) & 0xF];
}

// A font file as a stream of its own.
void write_font_file(UpdateWriter& w, long number, std::string_view file) {
    w.begin_object(number, true);
    // /Length1 is the size of the font once decoded. No filter is applied here, so it equals
    // /Length; the line end before endstream counts in neither.
    w.out += "<</Length " + std::to_string(file.size()) + "/Length1 " + std::to_string(file.size()) + ">>\nstream\n";
    w.out += file;
    w.out += "\nendstream\n";
    w.end_object();
}

// What the marks' font's codes stand for, for the readers that write a
// mark's look by finding its code.
constexpr std::string_view MARKS_TO_UNICODE =
    "/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)"
    "/Supplement 0>>def/CMapName/CasepadMarks-UCS def/CMapType 2 def 1 begincodespacerange<00><FF>"
    "endcodespacerange 4 beginbfchar<20><0020><21><2717><22><2713><3F><003F>endbfchar endcmap "
    "CMapName currentdict/CMap defineresource pop end end";

// The marks' font: the embedded subset, its codes 32 space, 33 U+2717,
// 34 U+2713 and 63 "?".
void write_marks_font(UpdateWriter& w, long number) {
    // Fills four consecutive objects: the font at `number`, its descriptor at +1, the font file at
    // +2 and the code-to-Unicode map at +3. The caller must have reserved all four, since the
    // references are worked out from `number`.
    w.begin_object(number);
    w.out += "<</Type/Font/Subtype/TrueType/BaseFont/CasepadMarks/FirstChar 32/LastChar 63/Widths[318 838 838";
    // /Widths needs one entry per code from FirstChar to LastChar: 3 given above, 28 zeros for the
    // unused codes 35 to 62 and the last for 63 make 32.
    for (int code = 35; code < 63; ++code) w.out += " 0";
    w.out += " 531]/Encoding<</Type/Encoding/BaseEncoding/WinAnsiEncoding/Differences[33/uni2717/uni2713]>>";
    w.out += "/FontDescriptor ";
    append_reference(w.out, number + 1);
    w.out += "/ToUnicode ";
    append_reference(w.out, number + 3);
    w.out += ">>";
    w.end_object();
    w.begin_object(number + 1);
    w.out += "<</Type/FontDescriptor/FontName/CasepadMarks/Flags 32/FontBBox[50 -177 701 732]/ItalicAngle 0"
             "/Ascent 928/Descent -236/CapHeight 729/StemV 80/FontFile2 ";
    append_reference(w.out, number + 2);
    w.out += ">>";
    w.end_object();
    write_font_file(w, number + 2, form_font_file());
    w.begin_object(number + 3, true);
    w.out += "<</Length " + std::to_string(MARKS_TO_UNICODE.size()) + ">>\nstream\n";
    w.out += MARKS_TO_UNICODE;
    w.out += "\nendstream\n";
    w.end_object();
}

void append_rect(std::string& out, const FieldRect& r) {
    out += "/Rect[";
    append_number(out, r.left);
    out += ' ';
    append_number(out, r.bottom);
    out += ' ';
    append_number(out, r.right);
    out += ' ';
    append_number(out, r.top);
    out += ']';
}

// A fixed size, to the half point, that fits `letters` of `width` (in text
// space) and the field's height.
double font_size(const FieldRect& r, int letters, double width) {
    // `letters` must be positive, which the callers see to: 1 for a mark, a max_length already
    // checked to be above 0 for text. A field 100 wide and 12 high for 20 capitals gives min(9, 97
    // / 18.88 = 5.14), which the next step cuts to 5.
    const double across = (r.right - r.left - 2 * PADDING) / (letters * width);
    const double size = std::min((r.top - r.bottom) * 0.75, across);
    // Truncating the doubled size rounds down to the half point, never up past what fits. The
    // floor of 1 also covers a rectangle narrower than its padding, where `across` is negative; a
    // size of 0 would mean auto-sizing to a reader.
    return std::max(1.0, static_cast<int>(size * 2) / 2.0);
}

// `font` carries its slash and must be one of the names that acro_form_entry lists under /DR, as
// readers look it up there.
void append_look(std::string& out, const char* font, double size) {
    std::string look = font;
    look += ' ';
    append_number(look, size);
    look += " Tf 0 g";
    out += "/DA";
    append_string(out, look);
}

// What a field of each kind says beyond its name and place: its type,
// flags, empty value and the look of the text a reader writes into it.
void append_kind(std::string& out, const FormField& field, const FieldRect& rect, const FormLooks& looks) {
    switch (field.kind) {
        case FormFieldKind::MARKS:
            // The list of choices is a reference to the one array from write_form_looks, so it is
            // not repeated in each cell.
            out += "/FT/Ch/Ff " + std::to_string(COMBO) + "/Opt ";
            append_reference(out, looks.marks);
            out += "/V()";
            append_look(out, "/CpMk", font_size(rect, 1, MARK_WIDTH));
            break;
        case FormFieldKind::TEXT:
        case FormFieldKind::NOTES:
            out += "/FT/Tx/V()";
            if (field.kind == FormFieldKind::NOTES) out += "/Ff " + std::to_string(MULTILINE);
            // With a limit the size is fixed so that even max_length of the widest capitals fit;
            // without one there is nothing to compute from, and size 0 leaves the choice to the
            // reader.
            if (field.max_length > 0) {
                out += "/MaxLen " + std::to_string(field.max_length);
                append_look(out, "/Helv", font_size(rect, field.max_length, WIDEST_LETTER));
            } else {
                out += "/DA";
                append_string(out, TEXT_LOOK);
            }
            break;
    }
    // Centred text, for all kinds, notes included.
    out += "/Q 1";
}

// A field's look as its empty value draws it: nothing.
void write_empty_look(UpdateWriter& w, long number, const FieldRect& rect) {
    // The stream has no drawing operators, so only its box matters, and that has the field's size
    // with its origin at 0, 0.
    w.begin_object(number, true);
    w.out += "<</Subtype/Form/BBox[0 0 ";
    append_number(w.out, rect.right - rect.left);
    w.out += ' ';
    append_number(w.out, rect.top - rect.bottom);
    w.out += "]/Length 0>>\nstream\n\nendstream\n";
    w.end_object();
}

// A widget names its page (/P): pdf.js, collecting a form's fields, looks
// for the page of a widget without one through every page's annotations.
void write_widget(UpdateWriter& w, const FormField& field, const FieldNode& node, long parent, const FieldRect& rect,
                  long look, long page, const FormLooks& looks) {
    // Writes only the dictionary; write_page_fields opens and closes the object around it. /T
    // holds just the last part of the name, because a reader builds the full name by joining the
    // /T of the parents with dots.
    w.out += "<</Type/Annot/Subtype/Widget/T";
    append_string(w.out, node.part);
    w.out += "/TU";
    // The name a reader shows to the user, as in a tooltip; without a label the full dotted name
    // stands in.
    append_text_string(w.out, field.label.empty() ? std::string_view(field.name) : std::string_view(field.label));
    w.out += "/Parent ";
    append_reference(w.out, parent);
    w.out += "/P ";
    append_reference(w.out, page);
    append_rect(w.out, rect);
    w.out += "/F ";
    w.out += std::to_string(PRINTED);
    append_kind(w.out, field, rect, looks);
    w.out += "/AP<</N ";
    append_reference(w.out, look);
    w.out += ">>>>";
}

}  // namespace

FieldRect field_rect(const FormField& field, const GridPlace& grid) {
    FieldRect r;
    r.left = grid.left + field.column * grid.column_width;
    r.right = grid.left + (field.column + field.columns) * grid.column_width;
    r.top = grid.top - field.line * grid.line_height;
    r.bottom = grid.top - (field.line + field.lines) * grid.line_height;
    return r;
}

void append_text_string(std::string& out, std::string_view text) {
    // Bytes of 0x80 and up fail this whether char is signed or not. Empty text passes and is
    // written as ().
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (plain) {
        append_string(out, text);
        return;
    }
    out += "<FEFF";
    for (std::size_t at = 0; at < text.size();) {
        // A broken byte stands for U+FFFD.
        const Utf8Step step = utf8_step(text.substr(at));
        const char32_t cp = step.status == Utf8Status::CHARACTER ? step.code : 0xFFFD;
        // At least one byte is consumed even when a broken step reports length 0, or the loop
        // would not end.
        at += step.status == Utf8Status::CHARACTER ? step.length : std::max<std::size_t>(step.length, 1);
        if (cp < 0x10000) {
            append_hex16(out, static_cast<unsigned>(cp));
            continue;
        }
        // Beyond U+FFFF a character takes a surrogate pair: for U+1D11E the rest is 0xD11E, its
        // upper ten bits 0x34 give D834 and its lower ten 0x11E give DD1E.
        const auto rest = static_cast<unsigned>(cp - 0x10000);
        append_hex16(out, 0xD800 | (rest >> 10));
        append_hex16(out, 0xDC00 | (rest & 0x3FF));
    }
    out += '>';
}

// Must run before the pages are written: write_page_fields takes its references from the result,
// and acro_form_entry the two fonts.
FormLooks write_form_looks(UpdateWriter& w, const std::vector<std::string>& marks) {
    FormLooks looks;
    looks.font = w.reserve();
    w.begin_object(looks.font);
    w.out += "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>";
    w.end_object();
    // Four numbers in a row, as write_marks_font counts on.
    looks.marks_font = w.reserve(4);
    write_marks_font(w, looks.marks_font);
    looks.marks = w.reserve();
    w.begin_object(looks.marks);
    w.out += '[';
    // No separator is needed, since the brackets of each string delimit it.
    for (const std::string& mark : marks) append_text_string(w.out, mark);
    w.out += ']';
    w.end_object();
    looks.empty_cell = w.reserve();
    // A one-point box serves cells of any size: readers stretch a look's box to the field's
    // rectangle, and this one draws nothing.
    write_empty_look(w, looks.empty_cell, FieldRect{0, 0, 1, 1});
    return looks;
}

// Walks each name part by part from node 0, reusing or adding nodes. "g1.suspects.3" then
// "g1.suspects.4" gives node 1 "g1", 2 "suspects", 3 "3" and 4 "4" under node 2. A parent comes
// before its children in the vector, and there is exactly one leaf per field.
std::vector<FieldNode> field_tree(const std::vector<FormField>& fields) {
    std::vector<FieldNode> tree(1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string_view name = fields[i].name;
        int at = 0;
        for (;;) {
            const std::size_t dot = name.find('.');
            const std::string_view part = name.substr(0, dot);
            const bool leaf = dot == std::string_view::npos;
            // A level is shared by the names under it; a field is a node of its own.
            const auto& children = tree[static_cast<std::size_t>(at)].children;
            const auto same = std::find_if(children.begin(), children.end(), [&](int child) {
                // Only levels are matched: a last part always gets a new node, so two fields of
                // the same name become two leaves, and a leaf is not reused as a level.
                return !leaf && tree[static_cast<std::size_t>(child)].field < 0 &&
                       tree[static_cast<std::size_t>(child)].part == part;
            });
            int next = 0;
            if (same != children.end()) {
                next = *same;
            } else {
                next = static_cast<int>(tree.size());
                tree.push_back(FieldNode{std::string(part), at, leaf ? static_cast<int>(i) : -1, {}});
                // The tree is indexed afresh, not through `children`: the push_back above may have
                // moved the nodes and left that reference dangling.
                tree[static_cast<std::size_t>(at)].children.push_back(next);
            }
            at = next;
            if (leaf) break;
            name.remove_prefix(dot + 1);
        }
    }
    return tree;
}

// `rects` runs parallel to `fields`, and `tree` must be field_tree of the same list. Numbers are
// reserved before anything is written, so node k is object base + k, and parents and kids can
// refer to each other whichever comes first.
PageFields write_page_fields(UpdateWriter& w, const std::vector<FormField>& fields, const std::vector<FieldNode>& tree,
                             const std::vector<FieldRect>& rects, const std::string& page_name, long page,
                             const FormLooks& looks) {
    const long base = w.reserve(tree.size());
    const auto own_look = [](const FormField& field) { return field.kind != FormFieldKind::MARKS; };
    const long looks_base = w.reserve(static_cast<std::size_t>(std::count_if(fields.begin(), fields.end(), own_look)));
    std::vector<long> look(fields.size(), looks.empty_cell);
    // `next` advances only for fields with a look of their own: TEXT, MARKS, NOTES get looks_base,
    // the shared empty cell and looks_base + 1.
    for (std::size_t i = 0, next = 0; i < fields.size(); ++i) {
        if (own_look(fields[i])) look[i] = looks_base + static_cast<long>(next++);
    }
    // Indexed by field, so that /Annots below follows the order of `fields` and not that of the
    // tree's nodes.
    std::vector<long> leaves(fields.size(), 0);
    for (std::size_t k = 0; k < tree.size(); ++k) {
        const FieldNode& node = tree[k];
        w.begin_object(base + static_cast<long>(k));
        if (node.field >= 0) {
            const auto field = static_cast<std::size_t>(node.field);
            write_widget(w, fields[field], node, base + node.parent, rects[field], look[field], page, looks);
            leaves[field] = base + static_cast<long>(k);
        } else {
            w.out += "<</T";
            // Node 0 has no part of its own; naming it after the page lets one tree serve all
            // pages while the full names stay distinct, as long as the page names are.
            append_string(w.out, k == 0 ? std::string_view(page_name) : std::string_view(node.part));
            if (node.parent >= 0) {
                w.out += "/Parent ";
                append_reference(w.out, base + node.parent);
            }
            w.out += "/Kids[";
            for (std::size_t c = 0; c < node.children.size(); ++c) {
                if (c > 0) w.out += ' ';
                append_reference(w.out, base + node.children[c]);
            }
            w.out += "]>>";
        }
        w.end_object();
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The same test as when the numbers were given out; otherwise the shared cell look would
        // be written again here.
        if (own_look(fields[i])) write_empty_look(w, look[i], rects[i]);
    }
    PageFields written{base, "/Annots["};
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        if (i > 0) written.annots += ' ';
        append_reference(written.annots, leaves[i]);
    }
    written.annots += "]/Tabs/S";
    return written;
}

// The keys under /DR must match the font names used in the /DA strings. The last string closes the
// /Font, /DR and /AcroForm dictionaries in turn.
std::string acro_form_entry(const std::vector<long>& roots, const FormLooks& looks) {
    std::string entry = "/AcroForm<</Fields[";
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (i > 0) entry += ' ';
        append_reference(entry, roots[i]);
    }
    entry += "]/DA";
    append_string(entry, TEXT_LOOK);
    entry += "/DR<</Font<</Helv ";
    append_reference(entry, looks.font);
    entry += "/CpMk ";
    append_reference(entry, looks.marks_font);
    entry += ">>>>>>";
    return entry;
}

}  // namespace casepad
