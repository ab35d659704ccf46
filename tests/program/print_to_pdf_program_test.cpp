// Whole-program runs to a Disk File named *.pdf, checked with poppler's
// pdfinfo and pdftotext and with qpdf: page count, paper, text, validity.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "devices/devices.h"
#include "platform/program_exit.h"
#include "pdf/pdf_output.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"
#include "support/command_output.h"
#include "support/file_size_limit.h"
#include "support/pdf_text.h"

#if CASEPAD_HAVE_PDF
#include <cairo.h>
#endif

namespace casepad::test {
namespace {

// A request of the language alone, as a port that knows nothing more asks.
PrintRequest request_in(PrinterLanguage language) {
    PrintRequest request;
    request.language = language;
    return request;
}

std::string pdfinfo_field(const std::string& path, const std::string& field) {
    const std::string info = command_output("pdfinfo '" + path + "' 2>/dev/null");
    const std::size_t at = info.find(field + ":");
    if (at == std::string::npos) return "(none)";
    std::size_t start = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

std::vector<std::string> plain_page_lines(const std::string& game) {
    return tidy(split(golden_page("plain", game), "\r\n"));
}

// Characters of a word's text (UTF-8).
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The top of a glyph's box as poppler gives it lies this far above the top
// of its line: the font's ascent reaches above the 12-point line.
constexpr double ASCENT_ABOVE_LINE = 2.2;

bool qpdf_check(const std::string& path) {
    bool ok = false;
    command_output("qpdf --check '" + path + "' 2>&1", &ok);
    return ok;
}

bool have_pdf_tools() { return have_tool("pdfinfo") && have_tool("pdftotext") && have_tool("qpdf"); }

#define SKIP_WITHOUT_PDF()                                                                 \
    if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)"; \
    if (!have_pdf_tools()) GTEST_SKIP() << "poppler-utils or qpdf missing"

struct DriverCase {
    const char* name;
    int item;
};
struct GameCase {
    const char* name;
    bool clue;
    int lines;  // of a notebook page
};
void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class PdfRun : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        const char* paper = std::getenv("PAPERSIZE");
        saved_paper = paper != nullptr ? paper : "";
        had_paper = paper != nullptr;
        ::setenv("PAPERSIZE", "a4", 1);
    }
    void TearDown() override {
        if (had_paper) {
            ::setenv("PAPERSIZE", saved_paper.c_str(), 1);
        } else {
            ::unsetenv("PAPERSIZE");
        }
        ProgramTest::TearDown();
    }
    std::vector<std::uint16_t> run_keys(int driver_item, bool clue, int count, const std::string& path) {
        auto k = keys({{kb::ENTER}, setup_keys(ITEM_DISK_FILE, driver_item)});
        if (clue) k = keys({k, pick_clue()});
        return keys({k, set_pages(count), choose(MENU_PRINT), file_name(path)});
    }
    TempDir dir;
    std::string saved_paper;
    bool had_paper = false;
};

class PdfRuns : public PdfRun, public ::testing::WithParamInterface<std::tuple<DriverCase, GameCase, int>> {};

TEST_P(PdfRuns, OnePdfPagePerPageWithThePlainPagesLines) {
    SKIP_WITHOUT_PDF();
    const auto& [driver, game, count] = GetParam();
    const std::string path = dir.path + "/notebook.pdf";
    auto script_keys = run_keys(driver.item, game.clue, count, path);
    // The Screen driver waits for a key after each page.
    if (driver.item == ITEM_SCREEN) {
        for (int i = 0; i < count; ++i) script_keys.push_back(kb::ENTER);
    }
    const std::size_t after_run = script_keys.size();
    EXPECT_EQ(run(script_keys), 0);
    EXPECT_EQ(bar_message(screen_at(after_run)), "");

    ASSERT_TRUE(qpdf_check(path)) << command_output("qpdf --check '" + path + "' 2>&1");
    // The one face (cairo may cut it into two subsets), embedded, with a
    // map back to the text.
    if (have_tool("pdffonts")) {
        const auto fonts = split(command_output("pdffonts '" + path + "' 2>/dev/null"), "\n");
        ASSERT_GE(fonts.size(), 3u);
        for (std::size_t i = 2; i < fonts.size(); ++i) {
            EXPECT_NE(fonts[i].find("DejaVuSansMono"), std::string::npos) << fonts[i];
            EXPECT_NE(fonts[i].find("yes yes yes"), std::string::npos) << fonts[i];
        }
    }
    // HP Laserjet's set-up asks for Letter; the others get the system's paper.
    const bool letter = std::string(driver.name) == "hp";
    EXPECT_EQ(pdfinfo_field(path, "Page size"), letter ? "612 x 792 pts (letter)" : "595.276 x 841.89 pts (A4)");
    const auto pages = pdf_pages_text(path);
    std::vector<std::string> expected = plain_page_lines(game.name);
    // The Screen driver's own rule character; its pages end at the key
    // prompt, each on a sheet of its own like the others'.
    if (std::string(driver.name) == "screen") {
        for (std::string& line : expected) {
            for (std::size_t at = line.find('|'); at != std::string::npos; at = line.find('|', at + 3)) {
                line.replace(at, 1, "\u2502");
            }
        }
    }
    EXPECT_EQ(pdfinfo_field(path, "Pages"), std::to_string(count));
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(count));
    for (const auto& page : pages) EXPECT_EQ(page, expected);
    EXPECT_EQ(pdfinfo_field(path, "Title"), std::string(game.clue ? "Clue" : "Master Clue") + " detective notebook");
    EXPECT_EQ(pdfinfo_field(path, "Creator").substr(0, 8), "casepad ");
    // Inside a laser printer's printable area on every sheet: nothing above
    // its quarter-inch top edge, nothing in the 1/6 inch at either side.
    for (const PdfPage& sheet : pdf_words(path)) {
        ASSERT_FALSE(sheet.words.empty());
        for (const PdfWord& w : sheet.words) {
            EXPECT_GE(w.y_min, 18.0 - ASCENT_ABOVE_LINE) << w.text;
            EXPECT_GE(w.x_min, 12.0) << w.text;
            EXPECT_LE(w.x_max, sheet.width - 12.0) << w.text;
        }
    }
}

std::string case_name(const ::testing::TestParamInfo<PdfRuns::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
           std::to_string(std::get<2>(info.param)) + "_pages";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PdfRuns,
    ::testing::Combine(::testing::Values(DriverCase{"screen", ITEM_SCREEN}, DriverCase{"epson", ITEM_EPSON},
                                         DriverCase{"hp", ITEM_HP}, DriverCase{"plain", ITEM_PLAIN}),
                       ::testing::Values(GameCase{"clue", true, 36}, GameCase{"master_clue", false, 45}),
                       ::testing::Values(1, 3)),
    case_name);

TEST_F(PdfRun, TheSystemsLetterPaperForPlain) {
    SKIP_WITHOUT_PDF();
    ::setenv("PAPERSIZE", "letter", 1);
    const std::string path = dir.path + "/letter.pdf";
    EXPECT_EQ(run(run_keys(ITEM_PLAIN, false, 1, path)), 0);
    EXPECT_EQ(pdfinfo_field(path, "Page size"), "612 x 792 pts (letter)");
}

// Every character at 7.2 points across and 12 down from the one before,
// the 79-column block centred across the sheet, on the system's paper.
TEST_F(PdfRun, TrueSizeCentredOnLetterAndA4) {
    SKIP_WITHOUT_PDF();
    for (const char* paper : {"letter", "a4"}) {
        SCOPED_TRACE(paper);
        ::setenv("PAPERSIZE", paper, 1);
        const std::string path = dir.path + "/" + paper + ".pdf";
        EXPECT_EQ(run(run_keys(ITEM_PLAIN, false, 1, path)), 0);
        const auto sheets = pdf_words(path);
        ASSERT_EQ(sheets.size(), 1u);
        const PdfPage& sheet = sheets[0];
        EXPECT_NEAR(sheet.width, std::string(paper) == "a4" ? 595.276 : 612.0, 0.01);
        ASSERT_FALSE(sheet.words.empty());
        const PdfWord& rule = sheet.words[0];
        ASSERT_EQ(rule.text, std::string(79, '-'));
        EXPECT_NEAR(rule.x_min, (sheet.width - 79 * 7.2) / 2, 0.01);
        std::set<long> lines;
        for (const PdfWord& w : sheet.words) {
            const double columns = (w.x_min - rule.x_min) / 7.2;
            const double line = (w.y_min - rule.y_min) / 12.0;
            // cairo writes glyph offsets in thousandths of the 12-point size.
            EXPECT_NEAR(7.2 * columns, 7.2 * std::round(columns), 0.0121) << w.text;
            EXPECT_NEAR(12.0 * line, 12.0 * std::round(line), 0.0121) << w.text;
            // Inside a word too: 79 hyphens at the font's own advance would
            // be 1.9 points longer.
            EXPECT_NEAR(w.x_max - w.x_min, 7.2 * static_cast<double>(characters(w.text)), 0.06) << w.text;
            lines.insert(std::lround(line));
        }
        // The page's 42 lines of ink, one after the other.
        EXPECT_EQ(lines.size(), 42u);
        EXPECT_EQ(*lines.rbegin() - *lines.begin(), 41);
        // Its three empty lines put the text half an inch down.
        EXPECT_NEAR(rule.y_min + ASCENT_ABOVE_LINE, 36.0, 0.1);
    }
}

// A5 and A6 are narrower than the line: the page is scaled down whole to
// fit inside the margins, and the status line says so.
TEST_F(PdfRun, SmallPaperScaledDownWholeAndTold) {
    SKIP_WITHOUT_PDF();
    const std::string reference = dir.path + "/a4.pdf";
    EXPECT_EQ(run(run_keys(ITEM_EPSON, false, 1, reference)), 0);
    const auto a4 = pdf_words(reference);
    ASSERT_EQ(a4.size(), 1u);
    for (const auto& [paper, name] : {std::pair{"a5", "A5"}, std::pair{"A6", "A6"}}) {
        SCOPED_TRACE(paper);
        ::setenv("PAPERSIZE", paper, 1);
        const std::string path = dir.path + "/small_" + paper + ".pdf";
        script.screens.clear();
        auto script_keys = run_keys(ITEM_EPSON, false, 2, path);
        const std::size_t after_run = script_keys.size();
        EXPECT_EQ(run(script_keys), 0);
        EXPECT_EQ(bar_message(screen_at(after_run)), std::string("Page scaled to fit ") + name);
        ASSERT_TRUE(qpdf_check(path));
        const auto sheets = pdf_words(path);
        ASSERT_EQ(sheets.size(), 2u);
        for (const PdfPage& sheet : sheets) {
            // Every word of the page, none cut off.
            ASSERT_EQ(sheet.words.size(), a4[0].words.size());
            double right = 0;
            for (std::size_t i = 0; i < sheet.words.size(); ++i) {
                const PdfWord& w = sheet.words[i];
                EXPECT_EQ(w.text, a4[0].words[i].text);
                EXPECT_GE(w.x_min, 12.0 - 0.01) << w.text;
                EXPECT_GE(w.y_min, 0.0) << w.text;
                EXPECT_LE(w.y_max, sheet.height - 18.0) << w.text;
                right = std::max(right, w.x_max);
            }
            // The rightmost glyph, the rule at column 78, ends at the right
            // margin (poppler counts the font's own advance, 0.024 points
            // wider than the column, in the box).
            EXPECT_NEAR(right, sheet.width - 12.0, 0.03);
        }
    }
}

TEST_F(PdfRun, AnUnknownSystemPaperIsRefusedAndNoFileIsMade) {
    SKIP_WITHOUT_PDF();
    ::setenv("PAPERSIZE", "bogus", 1);
    const std::string path = dir.path + "/refused.pdf";
    auto script_keys = run_keys(ITEM_PLAIN, false, 1, path);
    const std::size_t after_run = script_keys.size();
    EXPECT_EQ(run(script_keys), 0);
    EXPECT_EQ(bar_message(screen_at(after_run)), "Unknown paper 'bogus' in PAPERSIZE");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PdfRun, AnyCaseOfPdfAndNoOtherName) {
    SKIP_WITHOUT_PDF();
    const std::string upper = dir.path + "/NOTE.PdF";
    const std::string text = dir.path + "/note.pdf.txt";
    EXPECT_EQ(run(keys({run_keys(ITEM_HP, false, 2, upper), choose(MENU_PRINT), file_name(text)})), 0);
    EXPECT_EQ(read_file(upper).substr(0, 5), "%PDF-");
    EXPECT_EQ(pdfinfo_field(upper, "Pages"), "2");
    EXPECT_EQ(read_file(text), HP_START + repeated(golden_page("hp", "master_clue"), 2));
}

TEST_F(PdfRun, ZeroPagesLeaveNoFile) {
    SKIP_WITHOUT_PDF();
    const std::string path = dir.path + "/empty.pdf";
    auto script_keys = run_keys(ITEM_HP, false, 0, path);
    const std::size_t after_run = script_keys.size();
    EXPECT_EQ(run(script_keys), 0);
    EXPECT_EQ(bar_message(screen_at(after_run)), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Built without PDF output, or without cairo or a font at run time: the
// main menu says why and no file is made.  (With PDF output on, the
// terminal test takes the fonts away.)
TEST_F(PdfRun, WithoutPdfOutputTheBarSaysWhyAndNoFileIsMade) {
    if (pdf_output_available()) GTEST_SKIP() << "PDF output is available here";
    const SinkResult made = make_pdf_sink(nullptr, request_in(PrinterLanguage::PLAIN_TEXT), nullptr);
    EXPECT_EQ(made.value, nullptr);
    const std::string why = made.why.text;
    ASSERT_NE(why, "");
    const std::string path = dir.path + "/none.pdf";
    auto script_keys = run_keys(ITEM_PLAIN, false, 1, path);
    const std::size_t after_run = script_keys.size();
    EXPECT_EQ(run(script_keys), 0);
    EXPECT_EQ(bar_message(screen_at(after_run)), why);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A name that cannot be opened: as for any disk file.
TEST_F(PdfRun, FolderOrMissingFolderIsNotReady) {
    SKIP_WITHOUT_PDF();
    const std::string folder = dir.path + "/folder.pdf";
    std::filesystem::create_directory(folder);
    const std::string missing = dir.path + "/none/x.pdf";
    auto first = run_keys(ITEM_PLAIN, false, 1, folder);
    const std::size_t after_first = first.size();
    auto both = keys({first, choose(MENU_PRINT), file_name(missing)});
    const std::size_t after_second = both.size();
    EXPECT_EQ(run(both), 0);
    EXPECT_EQ(bar_message(screen_at(after_first)), PRINTER_NOT_READY);
    EXPECT_EQ(bar_message(screen_at(after_second)), PRINTER_NOT_READY);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/none"));
}

// The file may grow no further than a few KiB: the PDF cannot be finished,
// the run ends with the output error, and no file is left behind.
TEST_F(PdfRun, AFullDiskGivesTheOutputErrorAndNoFile) {
    SKIP_WITHOUT_PDF();
    const std::string path = dir.path + "/full.pdf";
    auto script_keys = run_keys(ITEM_HP, false, 3, path);
    const std::size_t after_run = script_keys.size();
    int status = -1;
    ASSERT_NO_FATAL_FAILURE(with_file_size_limit(4096, [&] { status = run(script_keys); }));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bar_message(screen_at(after_run)), OUTPUT_ERROR);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The signal comes as the run starts; the program ends at the first block
// written (the 20th page) and the PDF holds the pages so far.
TEST_F(PdfRun, ASignalDuringTheRunGivesAValidPdfOfThePagesSoFar) {
    SKIP_WITHOUT_PDF();
    const std::string path = dir.path + "/stopped.pdf";
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove(path);
        SignalAt source;
        source.keys = run_keys(ITEM_PLAIN, false, 9999, path);
        source.at = source.keys.size() - 1;  // the Enter on the file name
        source.signal = sig;
        run_until_signal(source, sig == SIGINT ? EXIT_BREAK : 128 + sig);
        ASSERT_TRUE(qpdf_check(path));
        const auto pages = pdf_pages_text(path);
        const int count = std::stoi(pdfinfo_field(path, "Pages"));
        EXPECT_GT(count, 1);
        EXPECT_LT(count, 100);
        ASSERT_EQ(pages.size(), static_cast<std::size_t>(count));
        // Whole pages, then perhaps the start of the one the block cut.
        const auto expected = plain_page_lines("master_clue");
        for (int i = 0; i + 1 < count; ++i) EXPECT_EQ(pages[static_cast<std::size_t>(i)], expected);
        const auto& last = pages.back();
        ASSERT_FALSE(last.empty());
        ASSERT_LE(last.size(), expected.size());
        const std::size_t cut = last.size() - 1;  // the line the block ended in
        EXPECT_TRUE(std::equal(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(cut), expected.begin()));
        EXPECT_EQ(expected[cut].substr(0, last[cut].size()), last[cut]);
    }
}

#if CASEPAD_HAVE_PDF
// Page 1 of a Master Clue PDF as poppler draws it, against the picture
// stored from the same command: a broken font or layout shows here.
TEST_F(PdfRun, PageOneLooksAsStored) {
    SKIP_WITHOUT_PDF();
    if (!have_tool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
    const std::string path = dir.path + "/picture.pdf";
    EXPECT_EQ(run(run_keys(ITEM_HP, false, 1, path)), 0);
    const std::string png = dir.path + "/page";
    ASSERT_EQ(std::system(("pdftoppm -r 50 -gray -png -singlefile -f 1 -l 1 '" + path + "' '" + png + "'").c_str()), 0);
    cairo_surface_t* actual = cairo_image_surface_create_from_png((png + ".png").c_str());
    cairo_surface_t* stored =
        cairo_image_surface_create_from_png((std::string(CASEPAD_FIXTURES) + "/pdf_hp_master_clue_page1.png").c_str());
    ASSERT_EQ(cairo_surface_status(actual), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(stored), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(stored);
    const int height = cairo_image_surface_get_height(stored);
    ASSERT_EQ(cairo_image_surface_get_width(actual), width);
    ASSERT_EQ(cairo_image_surface_get_height(actual), height);
    cairo_surface_flush(actual);
    cairo_surface_flush(stored);
    // Grey levels of both, pixel by pixel: a few anti-aliasing steps may
    // differ, whole glyphs or lines may not.
    long differing = 0;
    long inked = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto level = [x, y](cairo_surface_t* s) {
                const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, row + 4 * x, 4);
                return static_cast<int>(pixel & 0xFF);
            };
            const int a = level(actual);
            const int b = level(stored);
            if (b < 128) ++inked;
            if (std::abs(a - b) > 96) ++differing;
        }
    }
    cairo_surface_destroy(actual);
    cairo_surface_destroy(stored);
    EXPECT_GT(inked, 2000) << "the stored page has text on it";
    EXPECT_LT(differing, inked / 50) << differing << " of " << inked << " inked pixels differ";
}
#endif

}  // namespace
}  // namespace casepad::test
