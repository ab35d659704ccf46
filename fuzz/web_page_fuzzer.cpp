// The notebook page's data at any bytes: json_string on anything, and the
// page of any notebook file that is accepted.
//
// Input: the bytes of a file.  As text for json_string, the string must
// hold nothing that ends a script element or a JavaScript line, and read
// back (as a browser's JSON.parse reads it) to the text, a byte that is no
// UTF-8 as U+FFFD.  As a notebook file that parse_notebook accepts, the
// page's data script must read back to the game's name and lists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "shell/notebook.h"
#include "shell/notebook_web.h"
#include "support/json_value.h"
#include "web/page_text.h"

namespace {

using namespace casepad;

[[noreturn]] void finding(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "\n*** web_page_fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

bool is_utf8(std::string_view text) {
    while (!text.empty()) {
        const Utf8Step step = utf8_step(text);
        if (step.status != Utf8Status::CHARACTER) return false;
        text.remove_prefix(step.length);
    }
    return true;
}

void check_string(std::string_view bytes) {
    const std::string json = json_string(bytes);
    for (const std::string_view never : {"<", ">", "&", "\u2028", "\u2029"}) {
        if (json.find(never) != std::string::npos) finding("a character a script element must not hold:", json);
    }
    const auto back = test::parse_json(json);
    if (!back || back->kind != test::JsonValue::Kind::string) finding("no JSON string:", json);
    if (!is_utf8(back->text)) finding("what reads back is no UTF-8:", json);
    if (is_utf8(bytes) && back->text != bytes) finding("does not read back:", json);
}

void check_page(const Game& game) {
    const std::string page = web_page(web_notebook(game, 3));
    const std::string open = R"(<script type="application/json" id="notebook-data">)";
    const std::size_t from = page.find(open) + open.size();
    const auto data = test::parse_json(page.substr(from, page.find("</script>", from) - from));
    if (!data) finding("the page's data is no JSON");
    if ((*data)["game"].text != utf8_from_cp437(game.name)) finding("the game's name changed:", game.name);
    const std::vector<std::string>* lists[] = {&game.suspects, &game.rooms, &game.weapons};
    for (std::size_t s = 0; s < 3; ++s) {
        const auto& names = (*data)["sections"][s]["names"].items;
        if (names.size() != lists[s]->size()) finding("a list changed its length");
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i]["name"].text != utf8_from_cp437((*lists[s])[i])) finding("a name changed:", (*lists[s])[i]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_string(bytes);
    const NotebookParse parsed = parse_notebook(bytes);
    if (parsed.game) check_page(*parsed.game);
    return 0;
}
