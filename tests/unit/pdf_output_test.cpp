// The PDF sink on its own, as a CUPS job or any other byte sink uses it,
// and the page tree added for repeated pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_pages.h"
#include "platform/pdf_rendition.h"
#include "support/command_output.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// A request of the language alone, as a port that knows nothing more asks.
PrintRequest request_in(PrinterLanguage language) {
    PrintRequest request;
    request.language = language;
    return request;
}

// Keeps what it is given; fails every write after `fail_after` writes.
struct CountingSink final : StreamSink {
    std::string& bytes;
    int fail_after;
    bool* closed;
    CountingSink(std::string& out, int fail, bool* was_closed) : bytes(out), fail_after(fail), closed(was_closed) {}
    Check write(const std::uint8_t* data, std::size_t n) override {
        if (fail_after-- == 0) return false;
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    Check close() override {
        *closed = true;
        return true;
    }
};

// The sink make_pdf_sink makes, without its reason.
std::unique_ptr<StreamSink> pdf_sink_over(std::unique_ptr<StreamSink> out, const PrintRequest& request,
                                          const Paper* paper = nullptr) {
    return make_pdf_sink(std::move(out), request, paper).value;
}

class PdfSink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
    }
    static bool feed(StreamSink& sink, const std::string& bytes) {
        return sink.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).value;
    }
};

TEST_F(PdfSink, PagesInPiecesMakeOneFinishedPdfAtClose) {
    std::string out;
    bool closed = false;
    auto sink = pdf_sink_over(std::make_unique<CountingSink>(out, -1, &closed), request_in(PrinterLanguage::PCL));
    ASSERT_NE(sink, nullptr);
    const std::string page = read_file(std::string(CASEPAD_FIXTURES) + "/page_hp_clue.bin");
    // Cut mid-sequence and mid-page.
    ASSERT_TRUE(feed(*sink,
                     "\x1b"
                     "E\x1b&l2A\x1b&"));
    ASSERT_TRUE(feed(*sink, "l0O\x1b&l6D\x1b&l0E\x1b&l66F" + page.substr(0, 100)));
    ASSERT_TRUE(feed(*sink, page.substr(100) + page + page));
    EXPECT_EQ(out, "") << "nothing before the close";
    EXPECT_TRUE(sink->close());
    EXPECT_TRUE(closed);
    EXPECT_EQ(out.substr(0, 5), "%PDF-");
    EXPECT_EQ(out.substr(out.size() - 6), "%%EOF\n");
    // Three pages: cairo's one and the two that repeat it.
    EXPECT_NE(out.find("/Count 3"), std::string::npos);
}

TEST_F(PdfSink, NoPageNoPdf) {
    std::string out;
    bool closed = false;
    auto sink = pdf_sink_over(std::make_unique<CountingSink>(out, -1, &closed), request_in(PrinterLanguage::ESC_P));
    ASSERT_NE(sink, nullptr);
    ASSERT_TRUE(feed(*sink,
                     "\x1b@\x1b"
                     "2"));
    EXPECT_TRUE(sink->close());
    EXPECT_TRUE(closed);
    EXPECT_EQ(out, "");
}

TEST_F(PdfSink, AFailedWriteMakesTheCloseFail) {
    for (const int fail_after : {0, 1}) {
        std::string out;
        bool closed = false;
        auto sink = pdf_sink_over(std::make_unique<CountingSink>(out, fail_after, &closed),
                                  request_in(PrinterLanguage::PLAIN_TEXT));
        ASSERT_NE(sink, nullptr);
        // Enough distinct pages for more than one 64 KiB block of PDF.
        std::string bytes;
        for (int i = 0; i < 400; ++i) bytes += "page " + std::to_string(i) + "\f";
        ASSERT_TRUE(feed(*sink, bytes));
        EXPECT_FALSE(sink->close()) << "failing after " << fail_after << " writes";
        EXPECT_TRUE(closed);
    }
}

TEST_F(PdfSink, NoSinkNoPdfAndAReason) {
    const SinkResult made = make_pdf_sink(nullptr, request_in(PrinterLanguage::PLAIN_TEXT), nullptr);
    EXPECT_EQ(made.value, nullptr);
    EXPECT_NE(made.why.text, "");
}

// The x extent of the words on each page of a PDF, and the page widths, from
// poppler's pdftotext -bbox.
struct Extent {
    double width = 0, height = 0;
    double left = 1e9, right = 0, top = 1e9;
    int words = 0;
};

std::vector<Extent> word_extents(const std::string& pdf, const std::string& dir) {
    const std::string path = dir + "/out.pdf";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
    std::vector<Extent> pages;
    std::FILE* pipe = ::popen(("pdftotext -bbox '" + path + "' - 2>/dev/null").c_str(), "r");
    char line[4096];
    const auto value = [&line](const char* name) {
        const char* at = std::strstr(line, name);
        return at != nullptr ? std::atof(at + std::strlen(name) + 2) : 0.0;
    };
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        if (std::strstr(line, "<page ") != nullptr) {
            pages.push_back(Extent{value("width"), value("height")});
        } else if (std::strstr(line, "<word ") != nullptr && !pages.empty()) {
            Extent& e = pages.back();
            e.left = std::min(e.left, value("xMin"));
            e.right = std::max(e.right, value("xMax"));
            e.top = std::min(e.top, value("yMin"));
            ++e.words;
        }
    }
    if (pipe != nullptr) ::pclose(pipe);
    return pages;
}

// A destination's paper as CUPS reports it, in PDF form: the page is laid
// out inside its margins, scaled down whole where it is too narrow, and a
// paper that makes no sense still gives a page.
struct DestinationCase {
    const char* name;
    Paper paper;
    double width;        // of the PDF's page
    double left, right;  // where the ink must lie across
    double top;          // no glyph's box above this
    bool scaled;
};
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const DestinationCase DESTINATION_CASES[] = {
    // 0.3 inch either side of the 7.9 inch line.
    {"letter_without_margins_centred", {"na_letter_8.5x11in", 612, 792}, 612, 21.6, 590.4, 18, false},
    // A left margin wider than the centring leaves: the block moves in.
    {"a4_with_a_wide_left_margin", {"iso_a4_210x297mm", 595.276, 841.89, 24, 0, 60, 12, true}, 595.276, 24,
     24 + 568.8, 60 - 2.2, false},
    // A label roll three inches wide: scaled to the 1/6 inch edges.
    {"narrow_custom_roll", {"custom_216x792pt", 216, 792}, 216, 12, 204, 0, true},
    // A printable area of one point holds the line at nothing: no room, so
    // the system's paper with a laser printer's edges, and a notice.
    {"one_point_printable_area_is_no_room", {"na_letter_8.5x11in", 612, 792, 305, 306, 396, 395, true}, 595.276,
     (595.276 - 568.8) / 2, (595.276 + 568.8) / 2, 18 - 2.2, true},
    // Margins wider than the sheet: a laser printer's edge instead, still a page.
    {"margins_larger_than_the_sheet", {"iso_a5_148x210mm", 419.528, 595.276, 300, 300, 400, 400, true}, 419.528, 12,
     419.528 - 12, 0, true},
    // No sheet reported at all: the system's paper, at true size.
    {"no_sheet_reported", {}, 595.276, (595.276 - 568.8) / 2, (595.276 + 568.8) / 2, 18 - 2.2, false},
};
// clang-format on

// With A4 as the system's paper.
class DestinationPdf : public PdfSink, public ::testing::WithParamInterface<DestinationCase> {
protected:
    void SetUp() override {
        PdfSink::SetUp();
        const char* old = std::getenv("PAPERSIZE");
        if (old != nullptr) saved = old;
        had = old != nullptr;
        ::setenv("PAPERSIZE", "a4", 1);
    }
    void TearDown() override {
        if (had) {
            ::setenv("PAPERSIZE", saved.c_str(), 1);
        } else {
            ::unsetenv("PAPERSIZE");
        }
    }
    std::string saved;
    bool had = false;
};

TEST_P(DestinationPdf, InkInsideTheSheetsMargins) {
    if (!have_tool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    const DestinationCase& c = GetParam();
    std::string out;
    bool closed = false;
    auto sink = pdf_sink_over(std::make_unique<CountingSink>(out, -1, &closed), request_in(PrinterLanguage::PLAIN_TEXT),
                              &c.paper);
    ASSERT_NE(sink, nullptr);
    const std::string page = read_file(std::string(CASEPAD_FIXTURES) + "/page_plain_master_clue.bin");
    ASSERT_TRUE(feed(*sink, page + page));
    ASSERT_TRUE(sink->close());
    EXPECT_EQ(pdf_notice().empty(), !c.scaled);
    TempDir dir;
    const auto pages = word_extents(out, dir.path);
    ASSERT_EQ(pages.size(), 2u);
    for (const Extent& e : pages) {
        EXPECT_NEAR(e.width, c.width, 0.01);
        EXPECT_GT(e.words, 100);
        EXPECT_NEAR(e.left, c.left, 0.02);
        // poppler's box holds the font's own advance, a little over 7.2 points.
        EXPECT_NEAR(e.right, c.right, 0.03);
        EXPECT_GE(e.top, c.top);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DestinationPdf, ::testing::ValuesIn(DESTINATION_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The Screen driver ends no page with a byte: the page end the sink is told
// of, at its place in the bytes, starts a new sheet; other sinks ignore it.
TEST_F(PdfSink, APageEndWithoutAByteStartsASheet) {
    std::string out;
    bool closed = false;
    auto sink = pdf_sink_over(std::make_unique<CountingSink>(out, -1, &closed), request_in(PrinterLanguage::SCREEN));
    ASSERT_NE(sink, nullptr);
    // Told ahead of the bytes, as a stream's buffer may hold them back.
    sink->end_page(6);
    ASSERT_TRUE(feed(*sink, "one\r\ntwo\r\n"));
    sink->end_page(12);
    sink->end_page(12);  // twice at one place: one sheet
    ASSERT_TRUE(feed(*sink, "three\r\n"));
    ASSERT_TRUE(sink->close());
    EXPECT_NE(out.find("/Count 3"), std::string::npos);
}

// Each page's text, as pdftotext gives it.
std::vector<std::string> page_texts(const std::string& pdf, const std::string& dir) {
    const std::string path = dir + "/pages.pdf";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
    const std::string text = command_output("pdftotext '" + path + "' - 2>/dev/null");
    std::vector<std::string> pages;
    for (std::size_t at = 0, end = 0; (end = text.find('\f', at)) != std::string::npos; at = end + 1) {
        pages.push_back(text.substr(at, end - at));
    }
    return pages;
}

// Pages that repeat the one before are compared, not interpreted again: a
// page that differs anywhere, even in its last bytes, or that stops short
// when the run ends, comes out as its bytes say, however the bytes are cut.
TEST_F(PdfSink, RepeatedPagesAndTheOnesThatDifferWhateverTheCuts) {
    if (!have_tool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    const std::string page = read_file(std::string(CASEPAD_FIXTURES) + "/page_epson_master_clue.bin");
    std::string early = page;
    early.replace(early.find("Mustard"), 7, "Mustaxd");
    std::string late = page;
    late.replace(late.rfind("Rope"), 4, "Rop3");
    const std::string start =
        "\x1b@\x1b"
        "2\x1b"
        "D\x10\x27\x38\x4e";
    const std::string run = start + std::string(1, '\0') + page + page + page + early + page + page + late + page +
                            page.substr(0, page.size() / 2);
    const std::vector<const char*> expected{"", "", "", "Mustaxd", "", "", "Rop3", "", "half"};
    for (const std::size_t cut : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{4096}, run.size()}) {
        SCOPED_TRACE(cut);
        std::string out;
        bool closed = false;
        auto sink = pdf_sink_over(std::make_unique<CountingSink>(out, -1, &closed), request_in(PrinterLanguage::ESC_P));
        ASSERT_NE(sink, nullptr);
        for (std::size_t at = 0; at < run.size(); at += cut) ASSERT_TRUE(feed(*sink, run.substr(at, cut)));
        ASSERT_TRUE(sink->close());
        TempDir dir;
        const auto pages = page_texts(out, dir.path);
        ASSERT_EQ(pages.size(), expected.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string_view marker = expected[i];
            EXPECT_EQ(pages[i].find("Mustaxd") != std::string::npos, marker == "Mustaxd");
            EXPECT_EQ(pages[i].find("Rop3") != std::string::npos, marker == "Rop3");
            // The half page ends among the rooms.
            EXPECT_EQ(pages[i].find("WEAPONS") == std::string::npos, marker == "half");
        }
    }
}

// The Screen driver's pages, ended by the page ends told: repeats of a page,
// one that differs, one cut short and one that runs on are each the page the
// bytes and the page ends make, whether a page end is told before its bytes
// arrive or as they arrive.
TEST_F(PdfSink, RepeatedScreenPagesEndWhereTheyAreTold) {
    if (!have_tool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    const std::string page = read_file(std::string(CASEPAD_FIXTURES) + "/page_screen_clue.bin");
    std::string other = page;
    other.replace(other.find("Mustard"), 7, "Mustaxd");
    const std::string half = page.substr(0, page.size() / 2);
    const std::vector<std::string> pages{page, page, page, other, page, half, page, page + "EXTRA\r\n", page, page};
    const std::vector<const char*> expected{"", "", "", "Mustaxd", "", "half", "", "EXTRA", "", ""};
    for (const bool told_first : {true, false}) {
        for (const std::size_t cut : {std::size_t{1}, std::size_t{999}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::to_string(cut) + (told_first ? " told first" : " told after"));
            std::string out;
            bool closed = false;
            auto sink =
                pdf_sink_over(std::make_unique<CountingSink>(out, -1, &closed), request_in(PrinterLanguage::SCREEN));
            ASSERT_NE(sink, nullptr);
            std::string bytes;
            std::vector<std::uint64_t> ends;
            for (const std::string& p : pages) {
                bytes += p;
                ends.push_back(bytes.size());
            }
            // A stream tells a page end before it delivers the bytes after
            // it: ahead of the page's own bytes (still in its buffer), or
            // just as they arrive (its buffer was full at the page end).
            std::size_t next_end = 0;
            for (std::size_t at = 0; at < bytes.size();) {
                std::size_t stop = std::min(bytes.size(), at + cut);
                if (told_first) {
                    while (next_end < ends.size() && ends[next_end] <= stop) sink->end_page(ends[next_end++]);
                } else if (next_end < ends.size()) {
                    stop = std::min<std::size_t>(stop, ends[next_end]);
                }
                ASSERT_TRUE(feed(*sink, bytes.substr(at, stop - at)));
                if (!told_first && next_end < ends.size() && ends[next_end] == stop) sink->end_page(ends[next_end++]);
                at = stop;
            }
            ASSERT_TRUE(sink->close());
            TempDir dir;
            const auto texts = page_texts(out, dir.path);
            ASSERT_EQ(texts.size(), expected.size());
            for (std::size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(i);
                const std::string_view marker = expected[i];
                EXPECT_EQ(texts[i].find("Mustaxd") != std::string::npos, marker == "Mustaxd");
                EXPECT_EQ(texts[i].find("EXTRA") != std::string::npos, marker == "EXTRA");
                EXPECT_EQ(texts[i].find("WEAPONS") == std::string::npos, marker == "half");
            }
        }
    }
}

TEST(RepeatPages, AFileNotLaidOutAsCairoLaysItOutIsLeftAlone) {
    std::string emitted;
    const auto emit = [&emitted](std::string_view bytes) {
        emitted.append(bytes);
        return true;
    };
    const std::string not_cairo =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n9\n%%EOF\n";
    EXPECT_EQ(repeat_pages(not_cairo, {0, 0}, emit), -1);
    EXPECT_EQ(repeat_pages("", {0}, emit), -1);
    EXPECT_EQ(emitted, "");
}

// Objects are found where the cross-reference table says they start, and
// the pages where the page tree lists them: a file without cairo's page-number
// comments, its objects out of order, still has its page repeated.
TEST(RepeatPages, PagesAreFoundThroughTheCrossReferenceTable) {
    const std::vector<std::string> objects = {
        "<< /Type /Pages /Kids [ 4 0 R ] /Count 1 >>",
        "<< /Type /Catalog /Pages 1 0 R >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        "<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 200 200 ] /Contents 3 0 R /Resources << >> >>",
    };
    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (const std::size_t k : {3u, 1u, 0u, 2u}) {  // 4 0 obj first, 1 0 obj last but one
        offsets.resize(objects.size());
        offsets[k] = file.size();
        file += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const std::size_t xref = file.size();
    file += "xref\n0 5\n0000000000 65535 f \n";
    char entry[32];
    for (const std::size_t at : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        file += entry;
    }
    file += "trailer\n<< /Size 5 /Root 2 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::string emitted;
    const auto emit = [&emitted](std::string_view bytes) {
        emitted.append(bytes);
        return true;
    };
    ASSERT_EQ(repeat_pages(file, {0, 0, 0}, emit), 1);
    EXPECT_NE(emitted.find("/Count 3"), std::string::npos);
    if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf missing: the result not checked";
    TempDir dir;
    const std::string path = dir.path + "/repeated.pdf";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(emitted.data(), 1, emitted.size(), out);
    std::fclose(out);
    bool clean = false;
    const std::string check = command_output("qpdf --check '" + path + "' 2>&1", &clean);
    EXPECT_TRUE(clean) << check;
    EXPECT_EQ(command_output("qpdf --show-npages '" + path + "'"), "3\n");
}

}  // namespace
}  // namespace casepad::test
