// Notebook files at their bytes: parse_notebook on anything, and what must
// hold of what it answers.
//
// Input: the bytes of a file.  An accepted game must keep every limit of a
// notebook page, be written out by notebook_text as a file that reads back
// to the same game, and show its names as they print; a refusal must give a
// reason and a line of the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/notebook.h"

namespace {

using namespace casepad;

[[noreturn]] void finding(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "\n*** notebook_fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

void check_name(const std::string& name, std::size_t limit) {
    if (name.empty() || name.size() > limit) finding("a name of the wrong length:", name);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) finding("a control byte in a name:", name);
    }
    if (name.front() == ' ' || name.back() == ' ') finding("a name not trimmed:", name);
    // What the screen shows of it is what the printers get.
    if (cp437_text(utf8_from_cp437(name)) != name) finding("a name that does not show as it prints:", name);
}

void check_list(const std::vector<std::string>& names) {
    if (names.empty()) finding("an empty list");
    for (const std::string& name : names) {
        check_name(name, NAME_COLUMNS);
        if (std::count(names.begin(), names.end(), name) != 1) finding("a name twice in a list:", name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const NotebookParse parse = parse_notebook(bytes);
    if (!parse.game) {
        // A file without LF and with CR has CR for its line ends.
        const char end =
            bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos ? '\r' : '\n';
        const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), end)) + 1;
        if (parse.refusal.reason.empty()) finding("a refusal without a reason");
        if (parse.refusal.line < 0 || parse.refusal.line > lines) {
            finding("a refusal on a line the file has not:", std::to_string(parse.refusal.line));
        }
        return 0;
    }
    const Game& game = *parse.game;
    check_name(game.name, GAME_NAME_COLUMNS);
    check_list(game.suspects);
    check_list(game.rooms);
    check_list(game.weapons);
    if (page_lines(game) > PAGE_LINES) finding("a page past its sheet");

    const NotebookParse again = parse_notebook(notebook_text(game));
    if (!again.game) finding("its own file refused:", again.refusal.reason);
    if (again.game->name != game.name || again.game->suspects != game.suspects || again.game->rooms != game.rooms ||
        again.game->weapons != game.weapons) {
        finding("its own file read back as another game");
    }
    return 0;
}
