/*
 * Splits lpoptions text into destination lines, parses each line's options and merges them for one
 * destination. lpoptions_lines takes two words off the front of a line and gives what is left to
 * lpoptions_parse; lpoptions_for and lpoptions_default then work on those parsed lines alone. The
 * value helpers share a cursor, `at`, and each leaves it just past what it consumed. Options are
 * stored through set_option, which is what keeps a name from appearing twice.
 */
#include "printers/lpoptions.h"

#include <algorithm>

#include "platform/text.h"

namespace casepad {

namespace {

constexpr std::string_view BLANKS = " \t\n\r\f\v";

bool is_blank(char c) { return BLANKS.find(c) != std::string_view::npos; }

void skip_blanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_blank(text[at])) ++at;
}

// A quoted part of a value, from its opening quote: its text without the
// quotes, a backslash keeping the character after it.
void take_quoted(std::string_view text, std::size_t& at, std::string& value) {
    const char quote = text[at++];
    while (at < text.size() && text[at] != quote) {
        // A backslash that ends the text has no character to keep, so it is taken as itself.
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        value += text[at++];
    }
    // An unclosed quote runs to the end of the text, where there is no closing one to step over.
    if (at < text.size()) ++at;
}

// A collection, from its opening brace to the one that closes it, braces kept.
void take_braced(std::string_view text, std::size_t& at, std::string& value) {
    // Nesting is counted so that an inner brace does not end the value: over {a={b c}} the depth
    // goes 1, 2, 1, 0. An unclosed brace takes the rest of the text.
    int depth = 0;
    while (at < text.size()) {
        const char c = text[at++];
        // An escaped character is added without being counted, so an escaped brace neither opens
        // nor closes anything.
        if (c == '\\' && at < text.size()) {
            value += text[at++];
            continue;
        }
        value += c;
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) return;
    }
}

// A value up to the next blank: parts after commas may be quoted or braced.
std::string take_value(std::string_view text, std::size_t& at) {
    std::string value;
    while (at < text.size() && !is_blank(text[at])) {
        const char c = text[at];
        if (c == ',') {
            value += text[at++];
        } else if (c == '\'' || c == '"') {
            take_quoted(text, at, value);
        } else if (c == '{') {
            take_braced(text, at, value);
        } else {
            // A plain part runs to the next blank, so quotes, braces and commas within it are
            // ordinary characters.
            while (at < text.size() && !is_blank(text[at])) {
                if (text[at] == '\\' && at + 1 < text.size()) ++at;
                value += text[at++];
            }
        }
    }
    return value;
}

// Cuts the word off the caller's view, so a second call gives the following word; empty when only
// blanks are left.
std::string_view next_word(std::string_view& rest) {
    std::size_t start = 0;
    skip_blanks(rest, start);
    std::size_t end = start;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

}  // namespace

void set_option(CupsOptions& options, std::string_view name, std::string_view value) {
    if (name.empty()) return;
    for (CupsOption& option : options) {
        if (same_ascii_word(option.name, name)) {
            option.value = value;
            return;
        }
    }
    options.push_back({std::string(name), std::string(value)});
}

const std::string* find_option(const CupsOptions& options, std::string_view name) {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const CupsOption& o) { return same_ascii_word(o.name, name); });
    // The pointer goes into the caller's vector and holds only until that vector is changed.
    return found == options.end() ? nullptr : &found->value;
}

CupsOptions lpoptions_parse(std::string_view text) {
    CupsOptions options;
    std::size_t at = 0;
    skip_blanks(text, at);
    while (at < text.size()) {
        const std::size_t start = at;
        while (at < text.size() && !is_blank(text[at]) && text[at] != '=') ++at;
        if (at == start) break;  // an '=' without a name ends the list, as libcups has it
        const std::string_view name = text.substr(start, at - start);
        skip_blanks(text, at);
        // Blanks may stand before the '=' but not after it: "a =b" sets a to b, while "a= b" gives
        // a an empty value and makes b a flag.
        if (at >= text.size() || text[at] != '=') {
            // "noCollate" becomes Collate "false"; a bare "no" leaves an empty name, which
            // set_option drops.
            const bool negated = name.size() >= 2 && same_ascii_word(name.substr(0, 2), "no");
            set_option(options, negated ? name.substr(2) : name, negated ? "false" : "true");
            continue;
        }
        ++at;
        const std::string value = take_value(text, at);
        set_option(options, name, value);
        skip_blanks(text, at);
    }
    return options;
}

std::vector<LpoptionsLine> lpoptions_lines(std::string_view text) {
    std::vector<LpoptionsLine> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; the view is then emptied, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::string_view keyword = next_word(line);
        const std::string_view name = next_word(line);
        if (name.empty()) continue;
        const bool is_default = same_ascii_word(keyword, "Default");
        if (!is_default && !same_ascii_word(keyword, "Dest")) continue;
        QueueName queue = split_queue_name(name);
        if (queue.queue.empty()) continue;  // "/x" names no queue
        out.push_back({is_default, std::move(queue.queue), std::move(queue.instance), lpoptions_parse(line)});
    }
    return out;
}

CupsOptions lpoptions_for(std::span<const LpoptionsLine> lines, std::string_view queue, std::string_view instance) {
    CupsOptions options;
    for (const LpoptionsLine& line : lines) {
        // Both parts must match, so an empty instance picks only the lines that name none.
        if (!same_ascii_word(line.queue, queue) || !same_ascii_word(line.instance, instance)) continue;
        for (const CupsOption& option : line.options) set_option(options, option.name, option.value);
    }
    return options;
}

std::string lpoptions_default(std::span<const LpoptionsLine> lines) {
    std::string chosen;
    for (const LpoptionsLine& line : lines) {
        if (line.is_default) chosen = line.queue + (line.instance.empty() ? "" : "/" + line.instance);
    }
    return chosen;
}

QueueName split_queue_name(std::string_view name) {
    const std::size_t slash = name.find('/');
    // Only the first slash splits: "a/b/c" is queue "a", instance "b/c".
    if (slash == std::string_view::npos) return {std::string(name), {}};
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

}  // namespace casepad
