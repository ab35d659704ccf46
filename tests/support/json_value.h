// A small JSON reader for the tests: what the program's JSON says, read as
// a browser's JSON.parse reads it (strings' \\u escapes and surrogate pairs
// decoded to UTF-8).  Only what the tests need: no number exponents.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casepad::test {

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string's UTF-8
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](std::size_t index) const { return items.at(index); }
};

// The value the whole text is, or none when it is no JSON.
std::optional<JsonValue> parse_json(std::string_view text);

}  // namespace casepad::test
