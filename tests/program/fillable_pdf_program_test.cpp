// Fillable PDFs from the command line, read back by readers that share no
// code with the program: pypdf (the fields, their looks and rectangles),
// poppler (the words under the boxes, the ticks drawn), pdf.js (the
// annotations a browser sees) and qpdf (the file's structure).
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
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

std::string form_script() { return std::string(CASEPAD_TEST_SUPPORT) + "/pdf_form.py"; }

struct Widget {
    int page = 0;
    std::string name;
    std::string type;
    int flags = 0;
    std::string states;
    std::string state;
    double left = 0, bottom = 0, right = 0, top = 0;
    int field_flags = 0;
    std::string font;  // of a text field's look, as the form's resources have it
};

std::vector<Widget> widgets_of(const std::string& python, const std::string& path) {
    std::vector<Widget> out;
    bool ok = false;
    const std::string text = command_output(python + " '" + form_script() + "' widgets '" + path + "'", &ok);
    EXPECT_TRUE(ok) << "pypdf could not read " << path;
    for (const std::string& line : split(text, "\n")) {
        const std::vector<std::string> f = split(line, "\t");
        if (f.size() != 9) continue;
        Widget w;
        w.page = std::stoi(f[0]);
        w.name = f[1];
        w.type = f[2];
        w.flags = std::stoi(f[3]);
        w.states = f[4];
        w.state = f[5];
        std::istringstream(f[6]) >> w.left >> w.bottom >> w.right >> w.top;
        w.field_flags = std::stoi(f[7]);
        w.font = f[8];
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

Picture picture_of(const std::string& pdf, const std::string& base, int dpi) {
    command_output("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + base + "'");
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

struct FormCase {
    const char* name;
    const char* game;
    const char* driver;
    const char* paper;  // nullptr: the system's (A4 here)
    int pages;
    int players = 0;  // --players; 0: the one box a name
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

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
            "casepad", "--fillable", "-g", c.game, "-d", c.driver, "-n", std::to_string(c.pages), "-o", path};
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

// Every field on every page, once, under a name of its own, with its looks;
// each check box over the box drawn on its name's line.
TEST_P(FillablePdf, EveryBoxAFieldOverItsDrawnBox) {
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
        const PdfPage& page = pages[static_cast<std::size_t>(w.page - 1)];
        const double y = page.height - (w.top + w.bottom) / 2;
        if (field->kind == FormFieldKind::TEXT) {
            // The players' initials: on the line that says so, after it.
            EXPECT_EQ(w.type, "/Tx");
            const auto label = std::find_if(page.words.begin(), page.words.end(), [&](const PdfWord& word) {
                return word.text == "PLAYERS" && word.y_min < y && y < word.y_max && word.x_max < w.left;
            });
            ASSERT_NE(label, page.words.end()) << "not on the players' line";
            const double pitch = (label->x_max - label->x_min) / 7;
            EXPECT_NEAR(w.right - w.left, pitch * field->columns, 0.05);
            EXPECT_NEAR(w.top - w.bottom, pitch * 12 / 7.2, 0.05);
            continue;
        }
        ASSERT_EQ(field->kind, FormFieldKind::CHECK_BOX);
        EXPECT_EQ(w.type, "/Btn");
        EXPECT_EQ(w.states, "Off,Yes");
        EXPECT_EQ(w.state, "Off");

        // The word under the box's middle, on the box's line: the box's
        // underline in every column of the cell.
        const double x = (w.left + w.right) / 2;
        const auto under = std::find_if(page.words.begin(), page.words.end(), [&](const PdfWord& word) {
            return word.x_min < x && x < word.x_max && word.y_min < y && y < word.y_max;
        });
        ASSERT_NE(under, page.words.end()) << "no word under the box";
        const std::vector<std::string> glyphs = characters(under->text);
        const double pitch = (under->x_max - under->x_min) / static_cast<double>(glyphs.size());
        const double first = (w.left - under->x_min) / pitch;
        EXPECT_NEAR(first, std::round(first), 0.01) << "not on the grid's columns";
        const auto index = static_cast<std::size_t>(std::max(0.0, std::round(first)));
        for (std::size_t k = index; k < index + static_cast<std::size_t>(field->columns); ++k) {
            ASSERT_LT(k, glyphs.size());
            EXPECT_EQ(glyphs[k], "_") << "in " << under->text;
        }
        // The cell of the grid: its columns wide, a line high.
        EXPECT_NEAR(w.right - w.left, pitch * field->columns, 0.05);
        EXPECT_NEAR(w.top - w.bottom, pitch * 12 / 7.2, 0.05);
        // The name on the same line, left of the box.
        const std::string name = split(utf8_from_cp437(listed_name(game, field_name)), " ").front();
        const bool named = std::any_of(page.words.begin(), page.words.end(), [&](const PdfWord& word) {
            return word.text == name && std::abs(word.y_min - under->y_min) < 0.5 && word.x_max < w.left;
        });
        EXPECT_TRUE(named) << "'" << name << "' not on the box's line";
    }
    for (const auto& [page, count] : per_page) EXPECT_EQ(count, fields.size()) << "page " << page;
}

// Every box ticked by pypdf shows a mark inside it, drawn by poppler.
TEST_P(FillablePdf, TickedBoxesShowTheirMark) {
    const FormCase& c = GetParam();
    const std::string path = make(c);
    const std::string ticked = dir.path + "/ticked.pdf";
    bool ok = false;
    command_output(python + " '" + form_script() + "' tick '" + path + "' '" + ticked + "'", &ok);
    ASSERT_TRUE(ok);
    bool clean = false;
    command_output("qpdf --check '" + ticked + "' 2>&1", &clean);
    ASSERT_TRUE(clean);
    constexpr int DPI = 288;  // a box scaled to fit A6 still some pixels wide
    const Picture blank = picture_of(path, dir.path + "/blank", DPI);
    const Picture marked = picture_of(ticked, dir.path + "/marked", DPI);
    ASSERT_GT(blank.width, 0);
    ASSERT_EQ(blank.width, marked.width);
    const double height = blank.height * 72.0 / DPI;
    const double px = DPI / 72.0;
    int boxes = 0;
    for (const Widget& w : widgets_of(python, ticked)) {
        if (w.page != 1 || w.type != "/Btn") continue;
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.state, "Yes");
        const double left = w.left * px, right = w.right * px;
        const double top = (height - w.top) * px, bottom = (height - w.bottom) * px;
        const int before = blank.dark_in(left, top, right, bottom);
        const int after = marked.dark_in(left, top, right, bottom);
        EXPECT_GT(after, before + 10) << "no mark inside the box";
        ++boxes;
    }
    EXPECT_EQ(boxes, std::count_if(fields.begin(), fields.end(),
                                   [](const FormField& f) { return f.kind == FormFieldKind::CHECK_BOX; }));
}

// pdf.js, as a browser's reader, sees the same check boxes and text fields
// under the same names, each box with its ticked look, empty.
TEST_P(FillablePdf, PdfJsSeesTheSameCheckBoxes) {
    const FormCase& c = GetParam();
    if (!have_tool("node") || !have_tool("npm")) GTEST_SKIP() << "node or npm missing: pdf.js not run";
    const std::string folder = CASEPAD_PDFJS_DIR;
    const std::string library = folder + "/node_modules/pdfjs-dist/legacy/build/pdf.mjs";
    if (!std::filesystem::exists(library)) {
        if (!have_tool("flock")) GTEST_SKIP() << "flock missing: pdf.js not installed";
        std::filesystem::create_directories(folder);
        // The runs of this test in parallel install it once, one at a time.
        bool installed = false;
        command_output("cd '" + folder + "' && flock install.lock sh -c 'test -f \"" + library +
                           "\" || npm install --no-save --no-audit --no-fund --silent pdfjs-dist@" +
                           CASEPAD_PDFJS_VERSION + "' >/dev/null 2>&1",
                       &installed);
        if (!installed || !std::filesystem::exists(library)) {
            GTEST_SKIP() << "pdfjs-dist could not be installed (no network?): pdf.js not run";
        }
    }
    const std::string path = make(c);
    bool ok = false;
    const std::string text = command_output(
        "node '" + std::string(CASEPAD_TEST_SUPPORT) + "/pdfjs_form.mjs' '" + folder + "' '" + path + "' 2>/dev/null",
        &ok);
    ASSERT_TRUE(ok) << text;
    std::set<std::string> seen;
    std::map<std::string, int> pages;
    for (const std::string& line : split(text, "\n")) {
        const std::vector<std::string> f = split(line, "\t");
        if (f.size() != 5) continue;
        seen.insert(f[1] + " " + f[2] + " " + f[3] + " " + f[4]);
        ++pages[f[0]];
    }
    std::set<std::string> expected;
    for (const Widget& w : widgets_of(python, path)) {
        expected.insert(w.name + (w.type == "/Btn" ? " Btn check Yes/Off" : " Tx - -"));
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(pages.size(), static_cast<std::size_t>(c.pages));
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
            {FormFieldKind::CHECK_BOX, "g1.suspects.1", 8, 17, 1, 1},
            {FormFieldKind::CHECK_BOX, "g2.suspects.1", 8, 57, 1, 1},
            {FormFieldKind::TEXT, "g1.initials.p1", 2, 20, 3, 1},
            {FormFieldKind::NOTES, "g1.notes", 50, 0, 39, 4},
        };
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
// too, carries every field; text fields have their font, notes are many lines.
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
        if (kind == FormFieldKind::CHECK_BOX) {
            EXPECT_EQ(w.type, "/Btn");
            EXPECT_EQ(w.states, "Off,Yes");
            continue;
        }
        EXPECT_EQ(w.type, "/Tx");
        EXPECT_EQ(w.font, "Helvetica");
        constexpr int MULTILINE = 1 << 12;
        EXPECT_EQ((w.field_flags & MULTILINE) != 0, kind == FormFieldKind::NOTES);
    }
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
    // Enough pages for the fields to take more than one block.
    std::string bytes;
    for (int i = 0; i < 60; ++i) bytes += page;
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

}  // namespace
}  // namespace casepad::test
