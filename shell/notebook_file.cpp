// Notebook files: a game's name and its three lists as UTF-8 text, read into
// a game in code page 437 and written back out.
#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/text.h"
#include "shell/notebook.h"
#include "shell/quoted_names.h"

namespace casepad {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

struct Section {
    std::string_view heading;  // as the file writes it
    std::vector<std::string> Game::*names;
};
// clang-format off
constexpr std::array<Section, 3> SECTIONS{{
    {"Suspects", &Game::suspects},
    {"Rooms", &Game::rooms},
    {"Weapons", &Game::weapons},
}};
// clang-format on

std::string code_point_name(char32_t cp) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "U+%04X", static_cast<unsigned>(cp));
    return buffer.data();
}

// Characters that a terminal does not show as themselves (separators,
// direction marks, format characters): a refusal names them by number only.
bool invisible(char32_t cp) {
    return (cp >= 0x2000 && cp <= 0x206f) || cp == 0xfeff || (cp >= 0xfff0 && cp <= 0xfffb) ||
           (cp >= 0xe0000 && cp <= 0xe007f) || invisible_character(cp);
}

// The UTF-8 text of a line's words in code page 437, or why it cannot be.
struct Converted {
    std::string bytes;
    std::string refusal;
};

Converted to_cp437(std::string_view text) {
    Converted out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step d = utf8_step(text.substr(at));
        const char32_t cp = d.code;
        const std::string_view shown = text.substr(at, d.length);
        at += d.length;
        if (cp >= 0x20 && cp < 0x7f) {
            out.bytes += static_cast<char>(cp);
            continue;
        }
        if (cp == '\t') {
            out.refusal = "a tab inside a name";
        } else if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) {
            out.refusal = "control character " + code_point_name(cp);
        } else if (const int byte = cp437_from_unicode(cp); byte >= 0) {
            out.bytes += static_cast<char>(byte);
            continue;
        } else if (invisible(cp)) {
            out.refusal = "character " + code_point_name(cp) + " is not in code page 437";
        } else {
            out.refusal =
                "character '" + std::string(shown) + "' (" + code_point_name(cp) + ") is not in code page 437";
        }
        return out;
    }
    return out;
}

// Most lines: nothing to decode, and the same bytes in code page 437.
bool printable_ascii(std::string_view line) {
    for (const char c : line) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// The first byte that is not UTF-8, as a reason; empty when all of it is.
std::string utf8_fault(std::string_view line) {
    for (std::size_t at = 0; at < line.size();) {
        const Utf8Step d = utf8_step(line.substr(at));
        if (d.status != Utf8Status::CHARACTER) {
            std::array<char, 8> byte{};
            std::snprintf(byte.data(), byte.size(), "0x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(line[at])));
            return "invalid UTF-8: byte " + std::string(byte.data()) + " in column " + std::to_string(at + 1);
        }
        at += d.length;
    }
    return {};
}

std::string count_text(std::size_t n, std::string_view what) { return std::to_string(n) + " " + std::string(what); }

}  // namespace

int page_lines(const Game& game, std::int16_t players) {
    // Three blank lines, rule and heading; rule, title and rule for each of
    // the three lists; the last rule.
    const int rows = players > 0 ? PLAYERS_ROWS : 0;
    return static_cast<int>(5 + 3 * 3 + game.suspects.size() + game.rooms.size() + game.weapons.size() + 1) + rows;
}

namespace {

// The file's lines one by one, without their line ends.  Files from Windows
// keep theirs: CR LF reads as LF.  A file with CR alone (as old Macs wrote)
// ends its lines with CR.
struct Lines {
    std::string_view bytes;
    char end = '\n';
    std::size_t start = 0;
};

Lines lines_of(std::string_view bytes) {
    const bool cr_only = bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos;
    return {bytes, cr_only ? '\r' : '\n', 0};
}

bool next_line(Lines& lines, std::string_view& line) {
    if (lines.start >= lines.bytes.size()) return false;
    std::size_t end = lines.bytes.find(lines.end, lines.start);
    if (end == std::string_view::npos) end = lines.bytes.size();
    line = lines.bytes.substr(lines.start, end - lines.start);
    lines.start = end + 1;
    if (lines.end == '\n' && line.ends_with('\r')) line.remove_suffix(1);
    return true;
}

// Where reading a file has got to.
struct Reading {
    Game game;
    bool named = false;
    const Section* section = nullptr;
    std::array<int, SECTIONS.size()> heading_lines{};
    int line = 0;
};

// A refusal at the line being read; an empty reason: read on.
NotebookRefusal at(const Reading& r, std::string reason) { return {r.line, std::move(reason)}; }

NotebookRefusal whole_file_fault(std::string_view bytes) {
    if (bytes.size() > NOTEBOOK_FILE_BYTES) {
        return {0, "larger than " + std::to_string(NOTEBOOK_FILE_BYTES / 1024) +
                       " KiB: a notebook file is a few lines of text"};
    }
    if (bytes.starts_with(BYTE_ORDER_MARK)) return {1, "starts with a byte order mark: save it as UTF-8 without one"};
    return {};
}

// A "[Suspects]" line, trimmed: the list that the names after it join.
NotebookRefusal read_heading(Reading& r, std::string_view line) {
    if (!line.ends_with(']')) return at(r, "a heading ends with ']'");
    const std::string_view heading = unicode_trimmed(line.substr(1, line.size() - 2));
    if (Converted shown = to_cp437(heading); !shown.refusal.empty()) return at(r, std::move(shown.refusal));
    r.section = nullptr;
    for (std::size_t i = 0; i < SECTIONS.size(); ++i) {
        if (!same_ascii_word(heading, SECTIONS[i].heading)) continue;
        if (r.heading_lines[i] != 0) {
            return at(r, "a second [" + std::string(SECTIONS[i].heading) + "] heading (the first is on line " +
                             std::to_string(r.heading_lines[i]) + ")");
        }
        r.heading_lines[i] = r.line;
        r.section = &SECTIONS[i];
    }
    if (r.section == nullptr) {
        return at(r, "unknown heading [" + std::string(heading) + "]: the lists are [Suspects], [Rooms] and [Weapons]");
    }
    if (!r.named) return at(r, "no game name: the first line of text names the game");
    return {};
}

// The game's name, or a name of the list being read; line is trimmed.
NotebookRefusal read_name(Reading& r, std::string_view line, bool ascii) {
    Converted name = ascii ? Converted{std::string(line), {}} : to_cp437(line);
    if (!name.refusal.empty()) return at(r, std::move(name.refusal));
    if (r.section == nullptr) {
        if (r.named) {
            return at(r, quoted_name(line) + " stands before any list: put it under [Suspects], [Rooms] or [Weapons]");
        }
        if (name.bytes.size() > GAME_NAME_COLUMNS) {
            return at(r, "the game's name has " + count_text(name.bytes.size(), "columns") + "; at most " +
                             std::to_string(GAME_NAME_COLUMNS) + " fit");
        }
        r.game.name = std::move(name.bytes);
        r.named = true;
        return {};
    }
    if (name.bytes.size() > NAME_COLUMNS) {
        return at(r, quoted_name(line) + " has " + count_text(name.bytes.size(), "columns") + "; at most " +
                         std::to_string(NAME_COLUMNS) + " fit before the check box");
    }
    std::vector<std::string>& names = r.game.*(r.section->names);
    if (std::find(names.begin(), names.end(), name.bytes) != names.end()) {
        return at(r, quoted_name(line) + " is in [" + std::string(r.section->heading) + "] twice");
    }
    names.push_back(std::move(name.bytes));
    return {};
}

NotebookRefusal read_line(Reading& r, std::string_view raw) {
    ++r.line;
    const bool ascii = printable_ascii(raw);
    if (!ascii) {
        if (std::string fault = utf8_fault(raw); !fault.empty()) return at(r, std::move(fault));
    }
    const std::string_view line = unicode_trimmed(raw);
    // Spaces that are not ASCII ones look like a name and print as nothing.
    if (line.empty() && !trimmed(raw, " \t").empty()) return at(r, "a name of nothing but spaces");
    if (line.empty() || line.front() == '#') return {};
    if (line.front() == '[') return read_heading(r, line);
    return read_name(r, line, ascii);
}

// What the whole file must have: a name, three lists, and a page that holds them.
NotebookRefusal incomplete(const Reading& r) {
    if (!r.named) return {0, "no game name: the first line of text names the game"};
    for (std::size_t i = 0; i < SECTIONS.size(); ++i) {
        const std::string heading = "[" + std::string(SECTIONS[i].heading) + "]";
        if (r.heading_lines[i] == 0) return {0, "no " + heading + " list"};
        if ((r.game.*(SECTIONS[i].names)).empty()) return {r.heading_lines[i], heading + " lists no name"};
    }
    if (const int lines = page_lines(r.game); lines > PAGE_LINES) {
        return {0, "the page would run to " + std::to_string(lines) + " lines; a sheet holds " +
                       std::to_string(PAGE_LINES) + " (" + std::to_string(PAGE_LINES - page_lines(Game{})) +
                       " names in all)"};
    }
    return {};
}

}  // namespace

NotebookParse parse_notebook(std::string_view bytes) {
    NotebookParse out;
    out.refusal = whole_file_fault(bytes);
    if (!out.refusal.reason.empty()) return out;
    Reading r;
    Lines lines = lines_of(bytes);
    for (std::string_view line; next_line(lines, line);) {
        out.refusal = read_line(r, line);
        if (!out.refusal.reason.empty()) return out;
    }
    out.refusal = incomplete(r);
    if (out.refusal.reason.empty()) out.game = std::move(r.game);
    return out;
}

std::string utf8_from_cp437(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string cp437_text(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Step d = utf8_step(utf8.substr(at));
        const bool whole = d.status == Utf8Status::CHARACTER;
        at += whole ? d.length : 1;
        const char32_t cp = d.code;
        const int byte = cp >= 0x20 && cp < 0x7f ? static_cast<int>(cp) : cp437_from_unicode(cp);
        out += whole && byte > 0 ? static_cast<char>(byte) : '?';
    }
    return out;
}

std::string notebook_text(const Game& game) {
    std::string out =
        "# A casepad notebook: the game's name, then its lists in the order they\n"
        "# print, one name a line (see casepad(1), NOTEBOOK FILES).\n";
    out += utf8_from_cp437(game.name);
    out += '\n';
    for (const Section& section : SECTIONS) {
        out += "\n[";
        out += section.heading;
        out += "]\n";
        for (const std::string& name : game.*(section.names)) {
            out += utf8_from_cp437(name);
            out += '\n';
        }
    }
    return out;
}

}  // namespace casepad
