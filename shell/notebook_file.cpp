// Notebook files: a game's name and its three lists as UTF-8 text, read into
// a game in code page 437 and written back out.
#include <array>
#include <cstdio>

#include "platform/cp437.h"
#include "shell/notebook.h"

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

// One UTF-8 character: its code point and length, or length 0 when the
// bytes are not UTF-8 (a stray, overlong, surrogate or truncated sequence).
struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;
};

Decoded decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, cp = lead & 0x1fu, least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, cp = lead & 0x0fu, least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, cp = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xc0u) != 0x80) return {};
        cp = (cp << 6) | (next & 0x3fu);
    }
    if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {};
    return {cp, length};
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

std::string code_point_name(char32_t cp) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "U+%04X", static_cast<unsigned>(cp));
    return buffer.data();
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Characters that a terminal does not show as themselves (separators,
// direction marks, format characters): a refusal names them by number only.
bool invisible(char32_t cp) {
    return (cp >= 0x2000 && cp <= 0x206f) || cp == 0xfeff || (cp >= 0xfff0 && cp <= 0xfffb) ||
           (cp >= 0xe0000 && cp <= 0xe007f);
}

// The UTF-8 text of a line's words in code page 437, or why it cannot be.
struct Converted {
    std::string bytes;
    std::string refusal;
};

Converted to_cp437(std::string_view text) {
    Converted out;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decode(text, at);
        const char32_t cp = d.code_point;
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
        const Decoded d = decode(line, at);
        if (d.length == 0) {
            std::array<char, 8> byte{};
            std::snprintf(byte.data(), byte.size(), "0x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(line[at])));
            return "invalid UTF-8: byte " + std::string(byte.data()) + " in column " + std::to_string(at + 1);
        }
        at += d.length;
    }
    return {};
}

NotebookParse refused(int line, std::string reason) {
    NotebookParse out;
    out.refusal = {line, std::move(reason)};
    return out;
}

std::string count_text(std::size_t n, std::string_view what) { return std::to_string(n) + " " + std::string(what); }

}  // namespace

int page_lines(const Game& game, std::int16_t players) {
    // Three blank lines, rule and heading; rule, title and rule for each of
    // the three lists; the last rule.
    const int rows = players > 0 ? PLAYERS_ROWS : 0;
    return static_cast<int>(5 + 3 * 3 + game.suspects.size() + game.rooms.size() + game.weapons.size() + 1) + rows;
}

NotebookParse parse_notebook(std::string_view bytes) {
    if (bytes.size() > NOTEBOOK_FILE_BYTES) {
        return refused(0, "larger than " + std::to_string(NOTEBOOK_FILE_BYTES / 1024) +
                              " KiB: a notebook file is a few lines of text");
    }
    if (bytes.starts_with(BYTE_ORDER_MARK)) {
        return refused(1, "starts with a byte order mark: save it as UTF-8 without one");
    }
    Game game;
    bool named = false;
    const Section* section = nullptr;
    std::array<int, SECTIONS.size()> heading_lines{};
    int line_number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++line_number;
        // Files from Windows keep their line ends: CR LF reads as LF.
        if (line.ends_with('\r')) line.remove_suffix(1);
        const bool ascii = printable_ascii(line);
        if (!ascii) {
            if (std::string fault = utf8_fault(line); !fault.empty()) return refused(line_number, std::move(fault));
        }
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;

        if (line.front() == '[') {
            if (!line.ends_with(']')) return refused(line_number, "a heading ends with ']'");
            const std::string_view heading = trimmed(line.substr(1, line.size() - 2));
            if (Converted shown = to_cp437(heading); !shown.refusal.empty()) {
                return refused(line_number, std::move(shown.refusal));
            }
            section = nullptr;
            for (std::size_t i = 0; i < SECTIONS.size(); ++i) {
                if (!same_letters(heading, SECTIONS[i].heading)) continue;
                if (heading_lines[i] != 0) {
                    return refused(line_number, "a second [" + std::string(SECTIONS[i].heading) +
                                                    "] heading (the first is on line " +
                                                    std::to_string(heading_lines[i]) + ")");
                }
                heading_lines[i] = line_number;
                section = &SECTIONS[i];
            }
            if (section == nullptr) {
                return refused(line_number, "unknown heading [" + std::string(heading) +
                                                "]: the lists are [Suspects], [Rooms] and [Weapons]");
            }
            if (!named) return refused(line_number, "no game name: the first line of text names the game");
            continue;
        }

        Converted name = ascii ? Converted{std::string(line), {}} : to_cp437(line);
        if (!name.refusal.empty()) return refused(line_number, std::move(name.refusal));
        if (section == nullptr) {
            if (named) {
                return refused(line_number,
                               "'" + std::string(line) +
                                   "' stands before any list: put it under [Suspects], [Rooms] or [Weapons]");
            }
            if (name.bytes.size() > GAME_NAME_COLUMNS) {
                return refused(line_number, "the game's name has " + count_text(name.bytes.size(), "columns") +
                                                "; at most " + std::to_string(GAME_NAME_COLUMNS) + " fit");
            }
            game.name = std::move(name.bytes);
            named = true;
            continue;
        }
        if (name.bytes.size() > NAME_COLUMNS) {
            return refused(line_number, "'" + std::string(line) + "' has " + count_text(name.bytes.size(), "columns") +
                                            "; at most " + std::to_string(NAME_COLUMNS) + " fit before the check box");
        }
        std::vector<std::string>& names = game.*(section->names);
        for (const std::string& earlier : names) {
            if (earlier == name.bytes) {
                return refused(line_number,
                               "'" + std::string(line) + "' is in [" + std::string(section->heading) + "] twice");
            }
        }
        names.push_back(std::move(name.bytes));
    }

    if (!named) return refused(0, "no game name: the first line of text names the game");
    for (std::size_t i = 0; i < SECTIONS.size(); ++i) {
        const std::string heading = "[" + std::string(SECTIONS[i].heading) + "]";
        if (heading_lines[i] == 0) return refused(0, "no " + heading + " list");
        if ((game.*(SECTIONS[i].names)).empty()) return refused(heading_lines[i], heading + " lists no name");
    }
    if (const int lines = page_lines(game); lines > PAGE_LINES) {
        return refused(0, "the page would run to " + std::to_string(lines) + " lines; a sheet holds " +
                              std::to_string(PAGE_LINES) + " (" + std::to_string(PAGE_LINES - page_lines(Game{})) +
                              " names in all)");
    }
    NotebookParse out;
    out.game = std::move(game);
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
        const Decoded d = decode(utf8, at);
        at += d.length != 0 ? d.length : 1;
        const char32_t cp = d.code_point;
        const int byte = cp >= 0x20 && cp < 0x7f ? static_cast<int>(cp) : cp437_from_unicode(cp);
        out += d.length != 0 && byte > 0 ? static_cast<char>(byte) : '?';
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
