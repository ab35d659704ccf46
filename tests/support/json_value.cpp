/*
 * Turns a JSON text into a JsonValue tree by recursive descent. parse_json runs one Reader over
 * the text; value() picks a string, array, object or bare word from the next character and calls
 * itself for what is nested. The steps share the index `at`, which moves only forward. A step that
 * can't go on throws, and parse_json turns that into an empty optional.
 */
#include "support/json_value.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/text.h"

namespace casepad::test {

// A missing key throws std::out_of_range instead of adding an entry. A value that is no object has
// no members, so every key throws.
const JsonValue& JsonValue::operator[](const std::string& key) const { return members.at(key); }

namespace {

// Holds a view, not a copy, so the text must outlive the Reader.
struct Reader {
    std::string_view text;
    std::size_t at = 0;

    [[noreturn]] static void fail() { throw std::runtime_error("not JSON"); }
    void skip_space() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    }
    // Leaves `at` on the character it returns, so a caller may step past it with ++at without a
    // bounds check of its own.
    char peek() {
        skip_space();
        if (at >= text.size()) fail();
        return text[at];
    }
    void expect(char c) {
        if (peek() != c) fail();
        ++at;
    }
    // Takes exactly four hex digits: "00e9" gives 14 * 16 + 9 = 233.
    unsigned hex4() {
        if (at + 4 > text.size()) fail();
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at++];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) fail();
            v = v * 16 + static_cast<unsigned>(d);
        }
        return v;
    }
    char32_t escaped_code() {
        char32_t code = hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (text.substr(at, 2) != "\\u") fail();
            at += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            fail();
        }
        return code;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (at >= text.size()) fail();
            const char c = text[at++];
            if (c == '"') return out;
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed,
            // and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) fail();
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size()) fail();
            const char e = text[at++];
            switch (e) {
                case '"': case '\\': case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': append_utf8(out, escaped_code()); break;
                default: fail();
            }
        }
    }
    JsonValue value() {
        JsonValue v;
        const char c = peek();
        if (c == '"') {
            v.kind = JsonValue::Kind::string;
            v.text = string();
        } else if (c == '[') {
            v.kind = JsonValue::Kind::array;
            ++at;
            // The empty array is taken here because value() fails on ']'; for the same reason
            // "[1,]" is refused.
            if (peek() == ']') return ++at, v;
            // peek() stops on the comma, and ++at steps over it; its result is not zero, so the
            // loop goes on.
            do v.items.push_back(value()); while (peek() == ',' && ++at);
            expect(']');
        } else if (c == '{') {
            v.kind = JsonValue::Kind::object;
            ++at;
            if (peek() == '}') return ++at, v;
            do {
                peek();
                std::string key = string();
                expect(':');
                // A key given twice keeps its last value.
                v.members[key] = value();
            } while (peek() == ',' && ++at);
            expect('}');
        } else {
            v = word();
        }
        return v;
    }
    JsonValue word() {
        JsonValue v;
        for (const auto& [name, kind, truth] : {std::tuple{"null", JsonValue::Kind::null, false},
                                                std::tuple{"true", JsonValue::Kind::boolean, true},
                                                std::tuple{"false", JsonValue::Kind::boolean, false}}) {
            // Only a prefix is matched: "nullx" reads as null and leaves the x for the caller to
            // refuse.
            if (text.substr(at).starts_with(name)) {
                at += std::string_view(name).size();
                v.kind = kind;
                v.boolean = truth;
                return v;
            }
        }
        // strtod needs a terminating null, which a string_view need not have, hence the copy.
        const std::string rest(text.substr(at));
        char* end = nullptr;
        v.number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) fail();
        at += static_cast<std::size_t>(end - rest.c_str());
        v.kind = JsonValue::Kind::number;
        return v;
    }
};

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
    Reader reader{text};
    try {
        JsonValue v = reader.value();
        reader.skip_space();
        // Anything but space after the first value, as in "1 2", makes the whole text no JSON.
        if (reader.at != text.size()) return std::nullopt;
        return v;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace casepad::test
