// Fillable PDFs from the command line, read back by readers that share no
// code with the program: pypdf (the fields, their looks and rectangles),
// poppler (the words under the boxes, the ticks drawn), pdf.js (the
// annotations a browser sees) and qpdf (the file's structure).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pdf_output.h"
#include "platform/print_request.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"
#include "shell/notebook_form.h"
#include "support/command_output.h"
#include "support/pdf_text.h"

namespace casepad::test {
namespace {

// Debian's python3-pypdf is for Debian's python3, whichever comes first on PATH.
std::string pypdf_python() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (std::system((std::string(python) + " -c 'import pypdf' >/dev/null 2>&1").c_str()) == 0) return python;
    }
    return "";
}

std::string support(const std::string& file) { return std::string(CASEPAD_TEST_SUPPORT) + "/" + file; }
std::string form_script() { return support("pdf_form.py"); }

struct Widget {
    int page = 0;
    std::string name;
    std::string type;  // its own /FT
    int flags = 0;
    std::string value;  // its own /V
    std::string label;  // /TU
    double left = 0, bottom = 0, right = 0, top = 0;
    int field_flags = 0;
    std::string font;  // of its look, "+embedded" when the file holds it
    double font_size = 0;
    int max_length = 0;
    std::string look;  // "own", "shared", "-"
};

std::vector<Widget> widgets_of(const std::string& python, const std::string& path) {
    std::vector<Widget> out;
    bool ok = false;
    const std::string text = command_output(python + " '" + form_script() + "' widgets '" + path + "'", &ok);
    EXPECT_TRUE(ok) << "pypdf could not read " << path;
    for (const std::string& line : split(text, "\n")) {
        const std::vector<std::string> f = split(line, "\t");
        if (f.size() != 12) continue;
        Widget w;
        w.page = std::stoi(f[0]);
        w.name = f[1];
        w.type = f[2];
        w.flags = std::stoi(f[3]);
        w.value = f[4];
        w.label = f[5];
        std::istringstream(f[6]) >> w.left >> w.bottom >> w.right >> w.top;
        w.field_flags = std::stoi(f[7]);
        w.font = f[8];
        w.font_size = std::stod(f[9]);
        w.max_length = std::stoi(f[10]);
        w.look = f[11];
        out.push_back(w);
    }
    return out;
}

// Characters of a word (UTF-8), and the one at `index`.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out.emplace_back();
        out.back() += c;
    }
    return out;
}

// The name a field's name stands for: "g2.rooms.3" is the third room.
std::string listed_name(const Game& game, const std::string& field) {
    const std::vector<std::string> parts = split(field, ".");
    if (parts.size() < 3) return "";
    const std::vector<std::string>& list = parts[1] == "suspects" ? game.suspects
                                           : parts[1] == "rooms"  ? game.rooms
                                                                  : game.weapons;
    const std::size_t number = static_cast<std::size_t>(std::stoi(parts[2]));
    return number >= 1 && number <= list.size() ? list[number - 1] : "";
}

// A grey picture of a page (pdftoppm's PGM).
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    int dark_in(double left, double top, double right, double bottom) const {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(top)); y < std::min(height, static_cast<int>(bottom)); ++y) {
            for (int x = std::max(0, static_cast<int>(left)); x < std::min(width, static_cast<int>(right)); ++x) {
                n += static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) < 128 ? 1 : 0;
            }
        }
        return n;
    }
};

// Page 1 drawn by poppler (pdftoppm) or by MuPDF (mutool draw).
Picture picture_of(const std::string& pdf, const std::string& base, int dpi, bool mupdf = false) {
    if (mupdf) {
        command_output("mutool draw -r " + std::to_string(dpi) + " -c gray -o '" + base + ".pgm' '" + pdf +
                       "' 1 2>/dev/null");
    } else {
        command_output("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + base +
                       "'");
    }
    const std::string data = read_file(base + ".pgm");
    Picture p;
    std::istringstream in(data);
    std::string magic;
    int depth = 0;
    in >> magic >> p.width >> p.height >> depth;
    in.get();
    if (magic != "P5") return {};
    p.pixels = data.substr(static_cast<std::size_t>(in.tellg()));
    if (p.pixels.size() < static_cast<std::size_t>(p.width * p.height)) return {};
    return p;
}

// A package from npm installed into `folder` of the build tree the first
// time (the runs of these tests in parallel install it once, one at a
// time): the folder, or "" when it cannot be had.
std::string npm_package(const std::string& folder, const std::string& package, const std::string& version,
                        const std::string& entry) {
    const std::string file = folder + "/node_modules/" + entry;
    if (!have_tool("node")) return "";
    if (std::filesystem::exists(file)) return folder;
    if (!have_tool("npm") || !have_tool("flock")) return "";
    std::filesystem::create_directories(folder);
    command_output("cd '" + folder + "' && flock install.lock sh -c 'test -f \"" + file +
                   "\" || npm install --no-save --no-audit --no-fund --silent " + package + "@" + version +
                   "' >/dev/null 2>&1");
    return std::filesystem::exists(file) ? folder : "";
}

struct FormCase {
    const char* name;
    const char* game;
    const char* driver;
    const char* paper;  // nullptr: the system's (A4 here)
    int pages;
    int players = 0;  // --players; 0: the one box a name
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// A cell over the box drawn for it: the box's underline under it in every
// column, on the grid's columns, a line high, the name on its line before it.
void expect_on_its_box(const Widget& w, const FormField& field, const PdfPage& page, const Game& game) {
    const double y = page.height - (w.top + w.bottom) / 2;
    // The word under the cell's middle, on the cell's line: the box's
    // underline in every column of the cell.
    const double x = (w.left + w.right) / 2;
    const auto under = std::find_if(page.words.begin(), page.words.end(), [&](const PdfWord& word) {
        return word.x_min < x && x < word.x_max && word.y_min < y && y < word.y_max;
    });
    ASSERT_NE(under, page.words.end()) << "no word under the cell";
    const std::vector<std::string> glyphs = characters(under->text);
    const double pitch = (under->x_max - under->x_min) / static_cast<double>(glyphs.size());
    const double first = (w.left - under->x_min) / pitch;
    EXPECT_NEAR(first, std::round(first), 0.01) << "not on the grid's columns";
    const auto index = static_cast<std::size_t>(std::max(0.0, std::round(first)));
    for (std::size_t k = index; k < index + static_cast<std::size_t>(field.columns); ++k) {
        ASSERT_LT(k, glyphs.size());
        EXPECT_EQ(glyphs[k], "_") << "in " << under->text;
    }
    // The cell of the grid: its columns wide, a line high.
    EXPECT_NEAR(w.right - w.left, pitch * field.columns, 0.05);
    EXPECT_NEAR(w.top - w.bottom, pitch * 12 / 7.2, 0.05);
    // The name on the same line, left of the cell.
    const std::string name = split(utf8_from_cp437(listed_name(game, field.name)), " ").front();
    const bool named = std::any_of(page.words.begin(), page.words.end(), [&](const PdfWord& word) {
        return word.text == name && std::abs(word.y_min - under->y_min) < 0.5 && word.x_max < w.left;
    });
    EXPECT_TRUE(named) << "'" << name << "' not on the cell's line";
}

class FillablePdf : public ProgramTest, public ::testing::WithParamInterface<FormCase> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
        if (!have_tool("pdftotext") || !have_tool("pdftoppm") || !have_tool("qpdf")) {
            GTEST_SKIP() << "poppler-utils or qpdf missing";
        }
        python = pypdf_python();
        if (python.empty()) GTEST_SKIP() << "python3-pypdf missing";
        const char* paper = std::getenv("PAPERSIZE");
        saved_paper = paper != nullptr ? std::optional<std::string>(paper) : std::nullopt;
        ::setenv("PAPERSIZE", "a4", 1);
    }
    void TearDown() override {
        if (saved_paper) {
            ::setenv("PAPERSIZE", saved_paper->c_str(), 1);
        } else {
            ::unsetenv("PAPERSIZE");
        }
        ProgramTest::TearDown();
    }
    std::optional<std::string> saved_paper;
    // The run's PDF, and the fields the program gives the game's page.
    std::string make(const FormCase& c) {
        const std::string path = dir.path + "/" + c.name + ".pdf";
        std::vector<std::string> words{
            "casepad", "--fillable=paper", "-g", c.game, "-d", c.driver, "-n", std::to_string(c.pages), "-o", path};
        if (c.paper != nullptr) words.insert(words.end(), {"--paper", c.paper});
        if (c.players > 0) words.insert(words.end(), {"--players", std::to_string(c.players)});
        const CommandRun run = run_command_kept(machine, words);
        EXPECT_EQ(run.status, 0) << run.err;
        NotebookProblem problem;
        fields = notebook_form(games()[static_cast<std::size_t>(game_number(c.game, problem) - 1)],
                               static_cast<std::int16_t>(c.players));
        game = games()[static_cast<std::size_t>(game_number(c.game, problem) - 1)];
        return path;
    }
    TempDir dir;
    std::string python;
    std::vector<FormField> fields;
    Game game;
};

// Every field on every page, once, under a name of its own, of its own
// type and value, with its own look and its spoken name; each cell over the
// box drawn on its name's line, a list of the marks in the embedded font.
TEST_P(FillablePdf, EveryCellAFieldOverItsDrawnBox) {
    const FormCase& c = GetParam();
    const std::string path = make(c);
    bool clean = false;
    const std::string check = command_output("qpdf --check '" + path + "' 2>&1", &clean);
    ASSERT_TRUE(clean) << check;

    const std::vector<Widget> widgets = widgets_of(python, path);
    const std::vector<PdfPage> pages = pdf_words(path);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(c.pages));
    ASSERT_EQ(widgets.size(), fields.size() * static_cast<std::size_t>(c.pages));
    std::set<std::string> names;
    std::map<int, std::size_t> per_page;
    for (const Widget& w : widgets) {
        SCOPED_TRACE(w.name);
        EXPECT_TRUE(names.insert(w.name).second) << "a name twice";
        ++per_page[w.page];
        const std::string prefix = "p" + std::to_string(w.page) + ".";
        ASSERT_EQ(w.name.substr(0, prefix.size()), prefix);
        const std::string field_name = w.name.substr(prefix.size());
        const auto field =
            std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == field_name; });
        ASSERT_NE(field, fields.end());
        EXPECT_NE(w.flags & 4, 0) << "not printed";
        EXPECT_EQ(w.value, "") << "not empty";
        EXPECT_EQ(w.look, field->kind == FormFieldKind::MARKS ? "shared" : "own");
        EXPECT_EQ(w.label, field->label);
        const PdfPage& page = pages[static_cast<std::size_t>(w.page - 1)];
        const double y = page.height - (w.top + w.bottom) / 2;
        if (field->kind == FormFieldKind::TEXT) {
            // The players' initials: on the line that says so, after it;
            // three of the widest letters in the fixed size fit.
            EXPECT_EQ(w.type, "/Tx");
            EXPECT_EQ(w.max_length, 3);
            EXPECT_EQ(w.font, "Helvetica");
            EXPECT_GT(w.font_size, 0);
            EXPECT_LE(3 * 0.944 * w.font_size, w.right - w.left);
            const auto label = std::find_if(page.words.begin(), page.words.end(), [&](const PdfWord& word) {
                return word.text == "PLAYERS" && word.y_min < y && y < word.y_max && word.x_max < w.left;
            });
            ASSERT_NE(label, page.words.end()) << "not on the players' line";
            const double pitch = (label->x_max - label->x_min) / 7;
            EXPECT_NEAR(w.right - w.left, pitch * field->columns, 0.05);
            EXPECT_NEAR(w.top - w.bottom, pitch * 12 / 7.2, 0.05);
            continue;
        }
        ASSERT_EQ(field->kind, FormFieldKind::MARKS);
        constexpr int COMBO = 1 << 17;
        EXPECT_EQ(w.type, "/Ch");
        EXPECT_EQ(w.field_flags, COMBO) << "a list to pick from, nothing to type";
        EXPECT_EQ(w.font, "CasepadMarks+embedded");
        EXPECT_GT(w.font_size, 0);
        EXPECT_LE(w.font_size, w.top - w.bottom);

        expect_on_its_box(w, *field, page, game);
    }
    for (const auto& [page, count] : per_page) EXPECT_EQ(count, fields.size()) << "page " << page;
}

// The Tab key goes through one game before the other, line by line, and on
// each line from the first player to the last; each page says to follow
// that order.
TEST_P(FillablePdf, TabOrderRunsThroughOneGameByLineThenPlayer) {
    const FormCase& c = GetParam();
    const std::string path = make(c);
    bool ok = false;
    const std::string tabs = command_output(python + " '" + form_script() + "' tabs '" + path + "'", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(tabs, [&] {
        std::string each;
        for (int page = 0; page < c.pages; ++page) each += "/S\n";
        return each;
    }());
    const std::vector<Widget> widgets = widgets_of(python, path);
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        const Widget& before = widgets[i - 1];
        const Widget& after = widgets[i];
        if (before.page != after.page) continue;
        SCOPED_TRACE(before.name + " then " + after.name);
        const bool same_game = split(before.name, ".")[1] == split(after.name, ".")[1];
        if (!same_game) {
            EXPECT_EQ(split(before.name, ".")[1], "g1") << "the second game before the first";
            continue;
        }
        const bool same_line = std::abs(before.top - after.top) < 0.01;
        EXPECT_TRUE(same_line ? after.left > before.left : after.top < before.top) << "out of order";
    }
}

// pdf.js, as a browser's reader, sees the same fields under the same names
// and spoken names: each cell a combo box of the marks in order.
TEST_P(FillablePdf, PdfJsSeesTheSameFields) {
    const FormCase& c = GetParam();
    const std::string folder = npm_package(CASEPAD_PDFJS_DIR, "pdfjs-dist", CASEPAD_PDFJS_VERSION,
                                           "pdfjs-dist/legacy/build/pdf.mjs");
    if (folder.empty()) GTEST_SKIP() << "pdfjs-dist not installed (no node, npm or network): pdf.js not run";
    const std::string path = make(c);
    bool ok = false;
    const std::string text =
        command_output("node '" + support("pdfjs_form.mjs") + "' '" + folder + "' list '" + path + "' 2>/dev/null", &ok);
    ASSERT_TRUE(ok) << text;
    std::set<std::string> seen;
    std::map<std::string, int> pages;
    for (const std::string& line : split(text, "\n")) {
        const std::vector<std::string> f = split(line, "\t");
        if (f.size() != 6) continue;
        seen.insert(f[1] + " " + f[2] + " " + f[3] + " " + f[4] + " " + f[5]);
        ++pages[f[0]];
    }
    std::set<std::string> expected;
    for (const Widget& w : widgets_of(python, path)) {
        expected.insert(w.name + (w.type == "/Ch" ? " Ch combo |\u2717|?|\u2713 " : " Tx - - ") + w.label);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(pages.size(), static_cast<std::size_t>(c.pages));
}

// The hand form: one game a page, two for each notebook page, fitted to a
// phone's 390-CSS-pixel width every cell at least 44 by 44 pixels and the
// names at least 14; every name whole, left of its row's cells; the game
// named on top.
struct HandCase {
    const char* name;
    const char* game;  // nullptr: a notebook file of file_names names
    int players;       // 0: the one box a name
    int file_names = 0;
};
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

// A notebook file's game of `names` names, its lists about even.
std::string notebook_of(int names) {
    std::string text = "Long Game\n";
    const std::array<const char*, 3> lists{"Suspects", "Rooms", "Weapons"};
    for (std::size_t list = 0; list < lists.size(); ++list) {
        text += std::string("[") + lists[list] + "]\n";
        for (auto i = static_cast<int>(list); i < names; i += 3) {
            text += std::string(lists[list]).substr(0, 4) + " " + std::to_string(i + 1) + "\n";
        }
    }
    return text;
}

// The game's name above everything else; every word on the page, at least
// 14 pixels when its width is fitted to 390 (a character 0.6 of the size).
void expect_a_phones_page(const PdfPage& page, const Game& game) {
    const double px = 390 / page.width;
    const auto top = std::min_element(page.words.begin(), page.words.end(),
                                      [](const PdfWord& a, const PdfWord& b) { return a.y_min < b.y_min; });
    ASSERT_NE(top, page.words.end());
    EXPECT_EQ(top->text, split(utf8_from_cp437(game.name), " ").front());
    for (const PdfWord& word : page.words) {
        const double size = (word.x_max - word.x_min) / (0.6 * static_cast<double>(characters(word.text).size()));
        EXPECT_GE(size * px, 14 - 0.01) << word.text;
        EXPECT_GE(word.x_min, 0) << word.text;
        EXPECT_LE(word.x_max, page.width) << word.text;
    }
}

class HandForm : public ProgramTest, public ::testing::WithParamInterface<HandCase> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
        if (!have_tool("pdftotext") || !have_tool("qpdf")) GTEST_SKIP() << "poppler-utils or qpdf missing";
        python = pypdf_python();
        if (python.empty()) GTEST_SKIP() << "python3-pypdf missing";
    }
    TempDir dir;
    std::string python;
};

TEST_P(HandForm, FitsAPhoneOneGameAPage) {
    const HandCase& c = GetParam();
    const std::string path = dir.path + "/hand.pdf";
    constexpr int NOTEBOOK_PAGES = 2;
    const std::string game_word = c.game != nullptr ? c.game : dir.path + "/long.notebook";
    if (c.game == nullptr) std::ofstream(game_word, std::ios::binary) << notebook_of(c.file_names);
    std::vector<std::string> words{"casepad", "--fillable", "-g", game_word, "-n", std::to_string(NOTEBOOK_PAGES),
                                   "-o", path};
    if (c.players > 0) words.insert(words.end(), {"--players", std::to_string(c.players)});
    const CommandRun run = run_command_kept(machine, words);
    ASSERT_EQ(run.status, 0) << run.err;
    bool clean = false;
    const std::string check = command_output("qpdf --check '" + path + "' 2>&1", &clean);
    ASSERT_TRUE(clean) << check;

    NotebookProblem problem;
    const Game& game = games()[static_cast<std::size_t>(game_number(game_word, problem) - 1)];
    const std::vector<PdfPage> pages = pdf_words(path);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(2 * NOTEBOOK_PAGES));
    const std::vector<Widget> widgets = widgets_of(python, path);
    const std::size_t names = game.suspects.size() + game.rooms.size() + game.weapons.size();
    if (c.game == nullptr) {
        ASSERT_EQ(names, static_cast<std::size_t>(c.file_names));
    }
    const std::size_t per_page = names * static_cast<std::size_t>(std::max(c.players, 1)) +
                                 static_cast<std::size_t>(c.players);
    ASSERT_EQ(widgets.size(), per_page * pages.size());
    for (const PdfPage& page : pages) expect_a_phones_page(page, game);
    for (const Widget& w : widgets) {
        SCOPED_TRACE(w.name);
        const double px = 390 / pages[static_cast<std::size_t>(w.page - 1)].width;
        EXPECT_GE((w.right - w.left) * px, 44 - 0.01);
        EXPECT_GE((w.top - w.bottom) * px, 44 - 0.01);
        EXPECT_EQ(w.look, w.type == "/Tx" ? "own" : "shared");
        EXPECT_EQ(w.value, "");
        if (w.type == "/Tx") {
            EXPECT_EQ(w.max_length, 3);
            EXPECT_LE(3 * 0.944 * w.font_size, w.right - w.left);
            continue;
        }
        EXPECT_EQ(w.type, "/Ch");
        EXPECT_EQ(w.font, "CasepadMarks+embedded");
        // The name's words on the cell's row, left of the cells, whole.
        const std::vector<std::string> parts = split(w.name, ".");
        const std::string name = utf8_from_cp437(listed_name(game, "g1." + parts[1] + "." + parts[2]));
        EXPECT_EQ(w.label.substr(0, w.label.find(',')), utf8_from_cp437(game.name));
        const PdfPage& page = pages[static_cast<std::size_t>(w.page - 1)];
        const double row_top = page.height - w.top, row_bottom = page.height - w.bottom;
        std::string found;
        for (const PdfWord& word : page.words) {
            if (word.y_min > row_top - 2 && word.y_max < row_bottom + 2 && word.x_max < w.left) {
                found += (found.empty() ? "" : " ") + word.text;
            }
        }
        EXPECT_EQ(found, name) << "on its row";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Games, HandForm, ::testing::Values(
    HandCase{"clue_one_box", "clue", 0},
    HandCase{"clue_2_players", "clue", 2},
    HandCase{"clue_6_players", "clue", 6},
    HandCase{"master_clue_one_box", "master-clue", 0},
    HandCase{"master_clue_2_players", "master-clue", 2},
    HandCase{"master_clue_6_players", "master-clue", 6},
    // More names than a players' sheet holds: the hand form's pages grow.
    HandCase{"file_of_51_names_6_players", nullptr, 6, 51}
), [](const auto& run) { return std::string(run.param.name); });
// clang-format on

// The readers people fill forms in, each driven through its own code as
// a viewer drives it: a value set in one field of page 1, the file saved.
enum class Reader : std::uint8_t { PDFJS, PDFIUM, POPPLER, MUPDF };
constexpr Reader READERS[] = {Reader::PDFJS, Reader::PDFIUM, Reader::POPPLER, Reader::MUPDF};

const char* reader_name(Reader reader) {
    switch (reader) {
        case Reader::PDFJS: return "pdf.js";
        case Reader::PDFIUM: return "PDFium";
        case Reader::POPPLER: return "poppler";
        case Reader::MUPDF: break;
    }
    return "MuPDF";
}

// The command that runs a reader's script ("set IN OUT INDEX VALUE",
// "values FILE"); "" when the reader is not here.
std::string reader_command(Reader reader) {
    switch (reader) {
        case Reader::PDFJS: {
            const std::string folder = npm_package(CASEPAD_PDFJS_DIR, "pdfjs-dist", CASEPAD_PDFJS_VERSION,
                                                   "pdfjs-dist/legacy/build/pdf.mjs");
            return folder.empty() ? "" : "node '" + support("pdfjs_form.mjs") + "' '" + folder + "'";
        }
        case Reader::PDFIUM: {
            const std::string folder = npm_package(CASEPAD_PDFIUM_DIR, "@embedpdf/pdfium", CASEPAD_PDFIUM_VERSION,
                                                   "@embedpdf/pdfium/dist/pdfium.wasm");
            return folder.empty() ? "" : "node '" + support("pdfium_form.mjs") + "' '" + folder + "'";
        }
        case Reader::POPPLER: {
            const char* probe = "/usr/bin/python3 -c \"import gi; gi.require_version('Poppler', '0.18'); "
                                "from gi.repository import Poppler\" >/dev/null 2>&1";
            return std::system(probe) == 0 ? "/usr/bin/python3 '" + support("poppler_form.py") + "'" : "";
        }
        case Reader::MUPDF: break;
    }
    return have_tool("mutool") ? "mutool run '" + support("mupdf_form.js") + "'" : "";
}

// Page 1's fields' values as a reader reads them, in the page's order.
std::vector<std::string> values_read(const std::string& command, const std::string& path) {
    bool ok = false;
    const std::string text = command_output(command + " values '" + path + "' 2>/dev/null", &ok);
    EXPECT_TRUE(ok) << command << " could not read " << path;
    std::vector<std::string> values;
    for (const std::string& line : split(text, "\n")) {
        const std::vector<std::string> f = split(line, "\t");
        if (!f.empty()) values.push_back(f.size() > 1 ? f[1] : "");
    }
    return values;
}

// `saved` drawn as `blank` but in `target`'s cell, where at least `least`
// more pixels are dark.
void expect_drawn_only_in(const std::string& blank, const std::string& saved, const Widget& target, int least,
                          bool mupdf, const std::string& dir) {
    constexpr int DPI = 144;
    const double px = DPI / 72.0;
    const Picture before = picture_of(blank, dir + "/before", DPI, mupdf);
    const Picture after = picture_of(saved, dir + "/after", DPI, mupdf);
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    const double height = before.height / px;
    const double left = target.left * px - 2, right = target.right * px + 2;
    const double top = (height - target.top) * px - 2, bottom = (height - target.bottom) * px + 2;
    int changed_elsewhere = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            const auto at = static_cast<std::size_t>(y * before.width + x);
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            if (!inside && std::abs(before.pixels[at] - after.pixels[at]) > 64) ++changed_elsewhere;
        }
    }
    EXPECT_EQ(changed_elsewhere, 0) << "drawn outside the field";
    EXPECT_GE(after.dark_in(left, top, right, bottom), before.dark_in(left, top, right, bottom) + least)
        << "nothing drawn in the field";
}

struct FillCase {
    const char* name;
    Reader reader;
    bool hand;          // the hand form, else the paper one
    const char* field;  // on page 1
    const char* value;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FilledByAReader : public ProgramTest, public ::testing::WithParamInterface<FillCase> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
        if (!have_tool("pdftoppm") || !have_tool("qpdf")) GTEST_SKIP() << "poppler-utils or qpdf missing";
        python = pypdf_python();
        if (python.empty()) GTEST_SKIP() << "python3-pypdf missing";
        command = reader_command(GetParam().reader);
        if (command.empty()) GTEST_SKIP() << reader_name(GetParam().reader) << " not here";
    }
    TempDir dir;
    std::string python;
    std::string command;
};

// The value lands in that field alone, the saved file is sound, every other
// reader reads the same values back, and both poppler and MuPDF draw it in
// that field's cell and change nothing else on the page.
TEST_P(FilledByAReader, SetsThatFieldAloneForEveryReader) {
    const FillCase& c = GetParam();
    const std::string blank = dir.path + "/blank.pdf";
    std::vector<std::string> words{"casepad", "-g", "clue", "--players", "2", "-o", blank};
    if (c.hand) {
        words.insert(words.end(), {"--fillable"});
    } else {
        words.insert(words.end(), {"--fillable=paper", "-d", "plain"});
    }
    const CommandRun run = run_command_kept(machine, words);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Widget> widgets = widgets_of(python, blank);
    widgets.erase(std::remove_if(widgets.begin(), widgets.end(), [](const Widget& w) { return w.page != 1; }),
                  widgets.end());
    const auto target = std::find_if(widgets.begin(), widgets.end(),
                                     [&](const Widget& w) { return w.name == std::string("p1.") + c.field; });
    ASSERT_NE(target, widgets.end());
    const auto index = static_cast<std::size_t>(target - widgets.begin());

    const std::string saved = dir.path + "/saved.pdf";
    bool ok = false;
    const std::string said = command_output(command + " set '" + blank + "' '" + saved + "' " + std::to_string(index) +
                                                " '" + c.value + "' 2>&1",
                                            &ok);
    ASSERT_TRUE(ok) << said;
    bool clean = false;
    const std::string check = command_output("qpdf --check '" + saved + "' 2>&1", &clean);
    EXPECT_TRUE(clean) << check;

    std::vector<std::string> expected(widgets.size());
    expected[index] = c.value;
    EXPECT_EQ(values_read(python + " '" + form_script() + "'", saved), expected) << "as pypdf reads it";
    for (const Reader other : READERS) {
        const std::string reads = reader_command(other);
        if (reads.empty()) continue;
        EXPECT_EQ(values_read(reads, saved), expected) << "as " << reader_name(other) << " reads it";
    }

    // MuPDF writes a field's look in the standard fonts alone, Latin,
    // Greek and Cyrillic: a mark it sets outside them it writes as a dot.
    const bool dot = c.reader == Reader::MUPDF && static_cast<unsigned char>(c.value[0]) >= 0x80;
    for (const bool mupdf : {false, true}) {
        SCOPED_TRACE(mupdf ? "drawn by mutool draw" : "drawn by pdftoppm");
        if (!mupdf || have_tool("mutool")) expect_drawn_only_in(blank, saved, *target, dot ? 1 : 4, mupdf, dir.path);
    }
}

// The PDF sink alone, with fields of every kind, as a run cut short or an
// output that fails ends it.
class FillableSink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
        if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf missing";
        python = pypdf_python();
        if (python.empty()) GTEST_SKIP() << "python3-pypdf missing";
        request.language = PrinterLanguage::PLAIN_TEXT;
        request.form = {
            {FormFieldKind::MARKS, "g1.suspects.1", 8, 17, 1, 1, "Clue, Miss Scarlet", 0},
            {FormFieldKind::MARKS, "g2.suspects.1", 8, 57, 1, 1, "", 0},
            {FormFieldKind::TEXT, "g1.initials.p1", 2, 20, 3, 1, "Clue, initials of player 1", 3},
            {FormFieldKind::NOTES, "g1.notes", 50, 0, 39, 4, "", 0},
        };
        request.form_marks = notebook_form_marks();
    }
    // What the sink wrote for `bytes`, ended by a close; `fail_after` writes
    // of the output succeed (-1: all).
    std::string pdf_of(const std::string& bytes, int fail_after, bool& closed_well) {
        std::string out;
        int writes = fail_after;
        auto sink = make_pdf_sink(std::make_unique<KeptSink>(out, writes), request).value;
        EXPECT_NE(sink, nullptr);
        if (sink == nullptr) return out;
        sink->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        closed_well = sink->close().value;
        return out;
    }
    struct KeptSink final : StreamSink {
        std::string& out;
        int& writes_left;
        KeptSink(std::string& bytes, int& left) : out(bytes), writes_left(left) {}
        Check write(const std::uint8_t* data, std::size_t n) override {
            if (writes_left-- == 0) return false;
            out.append(reinterpret_cast<const char*>(data), n);
            return true;
        }
        Check close() override { return true; }
    };
    std::string saved(const std::string& pdf) {
        const std::string path = dir.path + "/sink.pdf";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(pdf.data(), 1, pdf.size(), f);
        std::fclose(f);
        return path;
    }
    TempDir dir;
    std::string python;
    PrintRequest request;
};

// A run cut mid-page, as a signal ends it: every page so far, the cut one
// too, carries every field; text fields have their font, notes are many
// lines; a field without a label is spoken by its name.
TEST_F(FillableSink, APageCutShortKeepsItsFields) {
    const std::string page = golden_page("plain", "master_clue");
    bool closed_well = false;
    const std::string pdf = pdf_of(page + page + page.substr(0, page.size() / 3), -1, closed_well);
    ASSERT_TRUE(closed_well);
    const std::string path = saved(pdf);
    bool clean = false;
    const std::string check = command_output("qpdf --check '" + path + "' 2>&1", &clean);
    ASSERT_TRUE(clean) << check;
    const std::vector<Widget> widgets = widgets_of(python, path);
    ASSERT_EQ(widgets.size(), 3 * request.form.size());
    for (const Widget& w : widgets) {
        SCOPED_TRACE(w.name);
        const std::string field = w.name.substr(w.name.find('.') + 1);
        const auto kind = std::find_if(request.form.begin(), request.form.end(), [&](const FormField& f) {
                              return f.name == field;
                          })->kind;
        EXPECT_NE(w.flags & 4, 0) << "not printed";
        EXPECT_EQ(w.look, kind == FormFieldKind::MARKS ? "shared" : "own");
        if (kind == FormFieldKind::MARKS) {
            EXPECT_EQ(w.type, "/Ch");
            EXPECT_EQ(w.font, "CasepadMarks+embedded");
            continue;
        }
        EXPECT_EQ(w.type, "/Tx");
        EXPECT_EQ(w.font, "Helvetica");
        constexpr int MULTILINE = 1 << 12;
        EXPECT_EQ((w.field_flags & MULTILINE) != 0, kind == FormFieldKind::NOTES);
    }
    EXPECT_EQ(widgets[0].label, "Clue, Miss Scarlet");
    EXPECT_EQ(widgets[1].label, "g2.suspects.1");
    // The notes area: 39 columns by 4 lines of the grid.
    const auto notes =
        std::find_if(widgets.begin(), widgets.end(), [](const Widget& w) { return w.name == "p1.g1.notes"; });
    ASSERT_NE(notes, widgets.end());
    EXPECT_NEAR(notes->right - notes->left, 39 * 7.2, 0.02);
    EXPECT_NEAR(notes->top - notes->bottom, 4 * 12.0, 0.02);
}

// A page whose first line is not the sheet's first: a laser printer left at
// its default top margin (half an inch) puts it lower, and the fields with it.
TEST_F(FillableSink, TheGridStartsWhereThePageBegins) {
    if (!have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
    request.language = PrinterLanguage::PCL;
    request.form.resize(2);  // the two boxes of the first suspect
    bool closed_well = false;
    const std::string path =
        saved(pdf_of("\x1b"
                     "E" +
                         golden_page("plain", "master_clue"),
                     -1, closed_well));
    ASSERT_TRUE(closed_well);
    const std::vector<Widget> widgets = widgets_of(python, path);
    const std::vector<PdfPage> pages = pdf_words(path);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(widgets.size(), 2u);
    for (const Widget& w : widgets) {
        const double x = (w.left + w.right) / 2;
        const double y = pages[0].height - (w.top + w.bottom) / 2;
        const bool over_a_box = std::any_of(pages[0].words.begin(), pages[0].words.end(), [&](const PdfWord& word) {
            return word.text == "|_|" && word.x_min < x && x < word.x_max && word.y_min < y && y < word.y_max;
        });
        EXPECT_TRUE(over_a_box) << w.name;
    }
}

// An output that fails part-way (a full disk) makes the close fail.
TEST_F(FillableSink, AFailedWriteMakesTheCloseFail) {
    const std::string page = golden_page("plain", "master_clue");
    // Enough pages for the fields, compressed, to take more than one block.
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes += page;
    for (const int fail_after : {0, 1, 2}) {
        bool closed_well = true;
        pdf_of(bytes, fail_after, closed_well);
        EXPECT_FALSE(closed_well) << "failing after " << fail_after << " writes";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, FillablePdf, ::testing::Values(
    FormCase{"master_clue_plain", "master-clue", "plain", nullptr, 3},
    FormCase{"clue_hp_letter", "clue", "hp", nullptr, 2},
    FormCase{"clue_epson", "clue", "epson", nullptr, 2},
    FormCase{"master_clue_screen", "master-clue", "screen", nullptr, 2},
    // Scaled down to fit: the fields with the page.
    FormCase{"master_clue_a6", "master-clue", "plain", "a6", 1},
    // A cell per player, the players' initials.
    FormCase{"master_clue_6_players_hp", "master-clue", "hp", nullptr, 2, 6},
    FormCase{"clue_2_players_epson", "clue", "epson", nullptr, 2, 2},
    FormCase{"clue_6_players_screen_a5", "clue", "screen", "a5", 1, 6}
), [](const auto& run) { return std::string(run.param.name); });
// clang-format on

constexpr std::array<std::pair<const char*, const char*>, 4> FILLS{{
    {"absent", "\u2717"},
    {"maybe", "?"},
    {"held", "\u2713"},
    {"initials", "BOW"},
}};
std::vector<FillCase> fill_cases() {
    std::vector<FillCase> cases;
    static std::vector<std::string> names;
    names.reserve(2 * std::size(READERS) * FILLS.size());
    for (const bool hand : {true, false}) {
        for (const Reader reader : READERS) {
            for (const auto& [mark, value] : FILLS) {
                std::string name = reader_name(reader);
                name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                names.push_back(name + (hand ? "_hand_" : "_paper_") + mark);
                const bool initials = std::string_view(mark) == "initials";
                const char* field = hand ? (initials ? "initials.p1" : "rooms.2.p2")
                                         : (initials ? "g2.initials.p1" : "g1.rooms.2.p2");
                cases.push_back({names.back().c_str(), reader, hand, field, value});
            }
        }
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Readers, FilledByAReader, ::testing::ValuesIn(fill_cases()),
                         [](const auto& run) { return std::string(run.param.name); });

}  // namespace
}  // namespace casepad::test
