// The help's option lines and the numbers' ranges, from the option table.
#include "shell/option_table.h"

#include <cstddef>

namespace casepad {

namespace {

// Where the help's text begins, as GNU tools align it.
constexpr std::size_t HELP_COLUMN = 25;

// "  -g, --game=GAME", "      --fillable[=LAYOUT]".
std::string option_column(const OptionRecord& record) {
    std::string column = record.short_name != 0 ? std::string("  -") + record.short_name + ", " : std::string(6, ' ');
    column += "--";
    column += record.long_name;
    if (record.value == OptionValue::required) column += "=" + std::string(record.value_name);
    if (record.value == OptionValue::optional) column += "[=" + std::string(record.value_name) + "]";
    return column;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

const OptionRecord& option_record(OptionId id) {
    for (const OptionRecord& record : option_table) {
        if (record.id == id) return record;
    }
    return option_table.front();
}

std::string option_help(std::string_view drivers, std::string_view ports) {
    std::string out;
    for (const OptionRecord& record : option_table) {
        std::string column = option_column(record);
        // A column too wide for the text beside it stands on a line of its own.
        column += column.size() + 2 > HELP_COLUMN ? "\n" + std::string(HELP_COLUMN, ' ')
                                                  : std::string(HELP_COLUMN - column.size(), ' ');
        std::string help(record.help);
        replace_all(help, "{drivers}", drivers);
        replace_all(help, "{ports}", ports);
        replace_all(help, "\n", "\n" + std::string(HELP_COLUMN, ' '));
        out += column + help + "\n";
    }
    return out;
}

bool read_option_number(const OptionRecord& record, std::string_view word, int& value) {
    if (word.empty()) return false;
    long n = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        if (n > record.max) return false;
    }
    if (n < record.min) return false;
    value = static_cast<int>(n);
    return true;
}

}  // namespace casepad
