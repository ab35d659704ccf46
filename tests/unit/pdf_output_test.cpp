// The PDF sink on its own, as a CUPS job or any other byte sink uses it,
// and the page tree added for repeated pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_pages.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// Keeps what it is given; fails every write after `fail_after` writes.
struct CountingSink final : StreamSink {
    std::string& bytes;
    int fail_after;
    bool* closed;
    CountingSink(std::string& out, int fail, bool* was_closed) : bytes(out), fail_after(fail), closed(was_closed) {}
    bool write(const std::uint8_t* data, std::size_t n) override {
        if (fail_after-- == 0) return false;
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    bool close() override {
        *closed = true;
        return true;
    }
};

class PdfSink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
    }
    static bool feed(StreamSink& sink, const std::string& bytes) {
        return sink.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
};

TEST_F(PdfSink, PagesInPiecesMakeOneFinishedPdfAtClose) {
    std::string out;
    bool closed = false;
    auto sink = make_pdf_sink(std::make_unique<CountingSink>(out, -1, &closed), PrintRequest{PrinterLanguage::PCL, "", ""});
    ASSERT_NE(sink, nullptr);
    const std::string page = read_file(std::string(CASEPAD_FIXTURES) + "/page_hp_clue.bin");
    // Cut mid-sequence and mid-page.
    ASSERT_TRUE(feed(*sink, "\x1b" "E\x1b&l2A\x1b&"));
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
    auto sink = make_pdf_sink(std::make_unique<CountingSink>(out, -1, &closed), PrintRequest{PrinterLanguage::ESC_P, "", ""});
    ASSERT_NE(sink, nullptr);
    ASSERT_TRUE(feed(*sink, "\x1b@\x1b" "2"));
    EXPECT_TRUE(sink->close());
    EXPECT_TRUE(closed);
    EXPECT_EQ(out, "");
}

TEST_F(PdfSink, AFailedWriteMakesTheCloseFail) {
    for (const int fail_after : {0, 1}) {
        std::string out;
        bool closed = false;
        auto sink = make_pdf_sink(std::make_unique<CountingSink>(out, fail_after, &closed), PrintRequest{PrinterLanguage::PLAIN_TEXT, "", ""});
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
    const char* why = nullptr;
    EXPECT_EQ(make_pdf_sink(nullptr, PrintRequest{PrinterLanguage::PLAIN_TEXT, "", ""}, nullptr, &why), nullptr);
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why), "");
}

TEST(RepeatPages, AFileNotLaidOutAsCairoLaysItOutIsLeftAlone) {
    std::string emitted;
    const auto emit = [&emitted](std::string_view bytes) {
        emitted.append(bytes);
        return true;
    };
    const std::string not_cairo = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                  "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n9\n%%EOF\n";
    EXPECT_EQ(repeat_pages(not_cairo, {0, 0}, emit), -1);
    EXPECT_EQ(repeat_pages("", {0}, emit), -1);
    EXPECT_EQ(emitted, "");
}

}  // namespace
}  // namespace casepad::test
