// The form's objects, written into the update that pdf_pages makes.
#include "pdf/pdf_form.h"

#include <algorithm>
#include <string_view>

namespace casepad {

namespace {

constexpr const char* TEXT_LOOK = "/Helv 0 Tf 0 g";  // auto-sized, black
constexpr int MULTILINE = 1 << 12;
constexpr int PRINTED = 4;

// A coordinate to the hundredth of a point, without trailing zeros; in
// whole hundredths, since the C++ runtime's floating-point formatting would
// bring the maths library into every start.
void append_number(std::string& out, double value) {
    if (!(value > -1e15 && value < 1e15)) {
        out += '0';
        return;
    }
    const auto hundredths = static_cast<long long>(value * 100 + (value < 0 ? -0.5 : 0.5));
    const long long whole = hundredths / 100;
    long long fraction = hundredths % 100;
    if (hundredths < 0) {
        out += '-';
        fraction = -fraction;
    }
    out += std::to_string(whole < 0 ? -whole : whole);
    if (fraction == 0) return;
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
}

void append_reference(std::string& out, long number) {
    out += std::to_string(number);
    out += " 0 R";
}

// A PDF string of any bytes.
void append_string(std::string& out, std::string_view text) {
    out += '(';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                  static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
            out.append(octal, sizeof octal);
        } else {
            out += c;
        }
    }
    out += ')';
}

// A form XObject of `width` by `height` points drawing `drawing`.
void write_look(UpdateWriter& w, long number, double width, double height, std::string_view drawing) {
    w.begin_object(number);
    w.out += "<</Type/XObject/Subtype/Form/BBox[0 0 ";
    append_number(w.out, width);
    w.out += ' ';
    append_number(w.out, height);
    w.out += "]/Resources<<>>/Length ";
    w.out += std::to_string(drawing.size());
    w.out += ">>\nstream\n";
    w.out += drawing;
    w.out += "\nendstream\n";
    w.end_object();
}

// A tick inside a cell of `width` by `height`: above the box's underline,
// within a square of the cell's middle.
std::string tick(double width, double height) {
    const double side = std::min(width, height * 0.75);
    const double x = (width - side) / 2;
    const double y = height * 0.22;
    std::string drawing = "q 0 G 1.1 w 1 J 1 j ";
    const double points[3][2] = {
        {x + side * 0.12, y + side * 0.45}, {x + side * 0.4, y + side * 0.12}, {x + side * 0.9, y + side * 0.95}};
    for (int i = 0; i < 3; ++i) {
        append_number(drawing, points[i][0]);
        drawing += ' ';
        append_number(drawing, points[i][1]);
        drawing += i == 0 ? " m " : " l ";
    }
    drawing += "S Q";
    return drawing;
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

const char* field_type(FormFieldKind kind) { return kind == FormFieldKind::CHECK_BOX ? "/FT/Btn" : "/FT/Tx"; }

// The field type of every field under each node of `tree` when they share
// one, else nullptr.
std::vector<const char*> types_below(const std::vector<FormField>& fields, const std::vector<FieldNode>& tree) {
    std::vector<const char*> types(tree.size(), nullptr);
    // A node's children come after it.
    for (std::size_t k = tree.size(); k-- > 0;) {
        const FieldNode& node = tree[k];
        if (node.field >= 0) {
            types[k] = field_type(fields[static_cast<std::size_t>(node.field)].kind);
            continue;
        }
        for (std::size_t c = 0; c < node.children.size(); ++c) {
            const char* its = types[static_cast<std::size_t>(node.children[c])];
            if (its == nullptr || (c > 0 && std::string_view(its) != types[k])) {
                types[k] = nullptr;
                break;
            }
            types[k] = its;
        }
    }
    return types;
}

// The field type, and a text field's look with it, said once, by the
// highest level whose fields all share it: the fields below inherit both.
void append_type(std::string& out, const std::vector<const char*>& types, const FieldNode& node, std::size_t k) {
    const char* type = types[k];
    if (type == nullptr || (node.parent >= 0 && types[static_cast<std::size_t>(node.parent)] != nullptr)) return;
    out += type;
    if (std::string_view(type) == "/FT/Tx") {
        out += "/DA";
        append_string(out, TEXT_LOOK);
    }
}

void write_widget(UpdateWriter& w, const FormField& field, const FieldNode& node, long parent, std::string_view typed,
                  const GridPlace& grid, const FormLooks& looks) {
    w.out += "<</Subtype/Widget";
    w.out += typed;
    w.out += "/T";
    append_string(w.out, node.part);
    w.out += "/Parent ";
    append_reference(w.out, parent);
    append_rect(w.out, field_rect(field, grid));
    w.out += "/F ";
    w.out += std::to_string(PRINTED);
    if (field.kind == FormFieldKind::NOTES) w.out += "/Ff " + std::to_string(MULTILINE);
    w.out += "/AP ";
    if (field.kind == FormFieldKind::CHECK_BOX) {
        append_reference(w.out, looks.boxes.at({field.columns, field.lines}));
        w.out += "/AS/Off>>";
        return;
    }
    append_reference(w.out, looks.text);
    w.out += ">>";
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

FormLooks write_form_looks(UpdateWriter& w, const std::vector<FormField>& fields) {
    FormLooks looks;
    looks.font = w.reserve();
    w.begin_object(looks.font);
    w.out += "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>";
    w.end_object();
    // Every widget refers to one of these dictionaries: the looks are
    // objects of their own, written once for the whole form.
    looks.text = w.reserve(2);
    w.begin_object(looks.text);
    w.out += "<</N ";
    append_reference(w.out, looks.text + 1);
    w.out += ">>";
    w.end_object();
    write_look(w, looks.text + 1, 1, 1, "");
    for (const FormField& field : fields) {
        if (field.kind != FormFieldKind::CHECK_BOX || looks.boxes.contains({field.columns, field.lines})) continue;
        const long look = w.reserve(3);
        looks.boxes[{field.columns, field.lines}] = look;
        w.begin_object(look);
        w.out += "<</N<</Yes ";
        append_reference(w.out, look + 1);
        w.out += "/Off ";
        append_reference(w.out, look + 2);
        w.out += ">>>>";
        w.end_object();
        const double width = field.columns * 7.2;
        const double height = field.lines * 12.0;
        write_look(w, look + 1, width, height, tick(width, height));
        write_look(w, look + 2, width, height, "");
    }
    return looks;
}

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
                return !leaf && tree[static_cast<std::size_t>(child)].field < 0 &&
                       tree[static_cast<std::size_t>(child)].part == part;
            });
            int next = 0;
            if (same != children.end()) {
                next = *same;
            } else {
                next = static_cast<int>(tree.size());
                tree.push_back(FieldNode{std::string(part), at, leaf ? static_cast<int>(i) : -1, {}});
                tree[static_cast<std::size_t>(at)].children.push_back(next);
            }
            at = next;
            if (leaf) break;
            name.remove_prefix(dot + 1);
        }
    }
    return tree;
}

PageFields write_page_fields(UpdateWriter& w, const std::vector<FormField>& fields, const std::vector<FieldNode>& tree,
                             const GridPlace& grid, const std::string& page_name, const FormLooks& looks) {
    const long base = w.reserve(tree.size());
    const std::vector<const char*> types = types_below(fields, tree);
    std::vector<long> leaves(fields.size(), 0);
    std::string typed;
    for (std::size_t k = 0; k < tree.size(); ++k) {
        const FieldNode& node = tree[k];
        typed.clear();
        append_type(typed, types, node, k);
        w.begin_object(base + static_cast<long>(k));
        if (node.field >= 0) {
            const auto field = static_cast<std::size_t>(node.field);
            write_widget(w, fields[field], node, base + node.parent, typed, grid, looks);
            leaves[field] = base + static_cast<long>(k);
        } else {
            w.out += "<</T";
            append_string(w.out, k == 0 ? std::string_view(page_name) : std::string_view(node.part));
            if (node.parent >= 0) {
                w.out += "/Parent ";
                append_reference(w.out, base + node.parent);
            }
            w.out += typed;
            w.out += "/Kids[";
            for (std::size_t c = 0; c < node.children.size(); ++c) {
                if (c > 0) w.out += ' ';
                append_reference(w.out, base + node.children[c]);
            }
            w.out += "]>>";
        }
        w.end_object();
    }
    PageFields page{base, "/Annots["};
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        if (i > 0) page.annots += ' ';
        append_reference(page.annots, leaves[i]);
    }
    page.annots += ']';
    return page;
}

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
    entry += ">>>>>>";
    return entry;
}

}  // namespace casepad
