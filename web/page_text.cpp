/*
 * Turns a notebook into the text of its HTML page. web_page sets the object from notebook_json
 * between the two embedded halves of the page, and that object is appended front to back to a
 * single string. Names, titles and marks all pass through json_string on the way, which is what
 * keeps them from ending the script element. The object opens with the key from storage_key, a
 * hash of the game's name, player count and lists.
 */
#include "web/page_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/text.h"
#include "web/page_assets.h"

namespace casepad {

namespace {

// Takes codes up to U+FFFF only: a backslash, a u, four digits and the closing null fill 7 of the
// 8 bytes. The highest code json_string passes is U+2029.
void append_escape(std::string& out, char32_t code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    out += escape;
}

// FNV-1a: the key need not be secret, only differ between notebooks.
struct Fnv {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    void add(std::string_view text) {
        for (const char c : text) {
            // Without the cast, a byte above 127 could be sign-extended and flip the hash's upper
            // bits as well.
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ULL;
        }
        // A separator no UTF-8 text holds, so that ("ab","c") and ("a","bc") differ.
        hash ^= 0xff;
        hash *= 0x100000001b3ULL;
    }
};

void append_strings(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ',';
        out += json_string(texts[i]);
    }
    out += ']';
}

void append_section(std::string& out, const WebNotebook::Section& section) {
    out += "{\"title\":" + json_string(section.title) + ",\"names\":[";
    for (std::size_t i = 0; i < section.names.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"name\":" + json_string(section.names[i].name) + ",\"cells\":";
        append_strings(out, section.names[i].cells);
        out += '}';
    }
    out += "]}";
}

}  // namespace

std::string json_string(std::string_view utf8) {
    std::string out = "\"";
    while (!utf8.empty()) {
        const Utf8Step step = utf8_step(utf8);
        if (step.status != Utf8Status::CHARACTER) {
            out += "\\ufffd";
            // An incomplete character can only be the end of the text, so the rest goes as one
            // U+FFFD; otherwise just the bad bytes are dropped. "a", 0xff, "b", 0xc3 thus gives
            // two replacements.
            utf8.remove_prefix(step.status == Utf8Status::INCOMPLETE ? utf8.size() : step.length);
            continue;
        }
        const char32_t c = step.code;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
            append_escape(out, c);
        } else {
            out.append(utf8.substr(0, step.length));
        }
        utf8.remove_prefix(step.length);
    }
    out += '"';
    return out;
}

std::string storage_key(const WebNotebook& notebook) {
    // The order and choice of what is added fix the key: change either, and marks already kept in
    // a browser are no longer found.
    Fnv fnv;
    fnv.add(notebook.game);
    fnv.add(std::to_string(notebook.players));
    for (const auto& section : notebook.sections) {
        fnv.add(section.title);
        for (const auto& name : section.names) fnv.add(name.name);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv.hash));
    return std::string("casepad-notebook-") + hex;
}

std::string notebook_json(const WebNotebook& notebook) {
    std::string out = "{\"key\":" + json_string(storage_key(notebook));
    out += ",\"game\":" + json_string(notebook.game);
    out += ",\"players\":" + std::to_string(notebook.players);
    out += ",\"marks\":[";
    for (std::size_t i = 0; i < notebook.marks.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"glyph\":" + json_string(notebook.marks[i].glyph) +
               ",\"spoken\":" + json_string(notebook.marks[i].spoken) + '}';
    }
    out += "],\"initials\":";
    append_strings(out, notebook.initials);
    out += ",\"sections\":[";
    for (std::size_t i = 0; i < notebook.sections.size(); ++i) {
        if (i > 0) out += ',';
        append_section(out, notebook.sections[i]);
    }
    out += "]}";
    return out;
}

std::string web_page(const WebNotebook& notebook) {
    std::string page(PAGE_BEFORE_DATA);
    page += notebook_json(notebook);
    page += PAGE_AFTER_DATA;
    return page;
}

}  // namespace casepad
