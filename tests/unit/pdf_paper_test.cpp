// The sheet a PDF is laid out on: the user's name, the destination's paper,
// the system's (PAPERSIZE, then libpaper's file), and the names refused.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/harness.h"

#if CASEPAD_HAVE_PDF
#include "pdf/pdf_library.h"
#include "pdf/pdf_paper.h"

namespace casepad::test {
namespace {

// Sets (or unsets, for nullptr) an environment variable for one test.
struct ScopedEnv {
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        const char* old = std::getenv(variable);
        if (old != nullptr) saved = old;
        if (value != nullptr) {
            ::setenv(variable, value, 1);
        } else {
            ::unsetenv(variable);
        }
    }
    ~ScopedEnv() {
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    const char* name;
    std::optional<std::string> saved;
};

struct Sheet {
    double width, height;
};
constexpr Sheet A4{595.276, 841.89};
constexpr Sheet A5{419.528, 595.276};
constexpr Sheet LETTER{612, 792};
constexpr Sheet LEGAL{612, 1008};

struct NameCase {
    const char* name;
    const char* papersize;   // nullptr: unset
    const char* paper_file;  // libpaper's file; nullptr: none there
    const char* requested;   // --paper
    Sheet sheet;             // when known
    const char* complaint;   // when refused; "@" stands for the file's path
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const NameCase NAME_CASES[] = {
    {"requested", nullptr, "a4", "legal", LEGAL, nullptr},
    {"requested_upper_case", nullptr, "a4", "LEGAL", LEGAL, nullptr},
    {"requested_with_spaces_around", nullptr, "a4", "  Legal ", LEGAL, nullptr},
    {"requested_with_a_space_inside", nullptr, "a4", "a 5", {}, "Unknown paper 'a 5'"},
    {"requested_unknown", nullptr, "a4", "bogus", {}, "Unknown paper 'bogus'"},
    {"requested_unknown_with_an_escape", nullptr, "a4", "x\x1b[2J", {}, "Unknown paper 'x?[2J'"},
    {"requested_wins_over_papersize", "letter", "a4", "a5", A5, nullptr},
    {"papersize", "letter", "a4", "", LETTER, nullptr},
    {"papersize_upper_case_with_spaces", " LETTER ", "a4", "", LETTER, nullptr},
    {"papersize_empty_counts_as_unset", "", "a5", "", A5, nullptr},
    {"papersize_blank_counts_as_unset", "  ", "a5", "", A5, nullptr},
    {"papersize_unknown", "bogus", "a4", "", {}, "Unknown paper 'bogus' in PAPERSIZE"},
    {"papersize_with_a_space_inside", "a 4", "a4", "", {}, "Unknown paper 'a 4' in PAPERSIZE"},
    {"paper_file", nullptr, "a5", "", A5, nullptr},
    {"paper_file_after_comments_and_blanks", nullptr, "# the office's\n\n   A5  \nletter\n", "", A5, nullptr},
    {"paper_file_unknown", nullptr, "bogus\n", "", {}, "Unknown paper 'bogus' in @"},
    {"paper_file_long_unknown_name_cut", nullptr, "abcdefghijklmnopqrstuvwxyz0123456789", "", {},
     "Unknown paper 'abcdefghijklmnopqrstuvwx...' in @"},
};
// clang-format on

// The paper choice needs libpaper; each test has its own folder for paper files.
class PaperLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        lib = pdf_library();
        if (lib == nullptr || !lib->has_paper) GTEST_SKIP() << "cairo or libpaper unavailable";
    }
    const PdfLibrary* lib = nullptr;
    TempDir dir;
};

class PaperNames : public PaperLibrary, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PaperNames, SheetOrComplaint) {
    const NameCase& c = GetParam();
    const std::string file = dir.path + "/papersize";
    if (c.paper_file != nullptr) std::ofstream(file) << c.paper_file;
    const ScopedEnv conf("PAPERCONF", file.c_str());
    const ScopedEnv size("PAPERSIZE", c.papersize);
    PrintRequest request;
    request.paper = c.requested;
    std::string complaint;
    const auto choice = choose_sheet(lib, request, nullptr, complaint);
    if (c.complaint != nullptr) {
        ASSERT_FALSE(choice.has_value());
        std::string expected = c.complaint;
        if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, file);
        EXPECT_EQ(complaint, expected);
        return;
    }
    ASSERT_TRUE(choice.has_value()) << complaint;
    EXPECT_NEAR(choice->paper.width, c.sheet.width, 0.01);
    EXPECT_NEAR(choice->paper.height, c.sheet.height, 0.01);
    EXPECT_FALSE(choice->paper.margins_known);
    // Only a name the user gave wins over a page's own paper command.
    EXPECT_EQ(choice->chosen, std::string(c.requested).find_first_not_of(' ') != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, PaperNames, ::testing::ValuesIn(NAME_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PaperNames, NoPaperFileGivesLibpapersDefault) {
    const ScopedEnv conf("PAPERCONF", (dir.path + "/none").c_str());
    const ScopedEnv size("PAPERSIZE", nullptr);
    std::string complaint;
    const auto choice = choose_sheet(lib, PrintRequest{}, nullptr, complaint);
    ASSERT_TRUE(choice.has_value());
    const auto expected = named_paper(lib, lib->defaultpapername());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(choice->paper.width, expected->width);
    EXPECT_EQ(choice->paper.height, expected->height);
}

// A paper file that is no regular file (a FIFO nobody writes, a device that
// never ends) counts as none: libpaper's default, without blocking or
// filling memory.  Chosen in a child with a memory limit, so that a hang or
// a growing read fails the test instead of the run.
struct SpecialPaperFile {
    const char* name;
    bool fifo;         // a FIFO in the test's folder
    const char* path;  // else this file
};
void PrintTo(const SpecialPaperFile& c, std::ostream* os) { *os << c.name; }

// clang-format off
const SpecialPaperFile SPECIAL_FILES[] = {
    {"fifo", true, nullptr},
    {"dev_zero", false, "/dev/zero"},
    {"folder", false, "/"},
};
// clang-format on

class SpecialPaperFiles : public PaperLibrary, public ::testing::WithParamInterface<SpecialPaperFile> {};

TEST_P(SpecialPaperFiles, CountAsNoFile) {
    const SpecialPaperFile& c = GetParam();
    std::string path = c.path != nullptr ? c.path : dir.path + "/fifo";
    if (c.fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    const ScopedEnv conf("PAPERCONF", path.c_str());
    const ScopedEnv size("PAPERSIZE", nullptr);
    const auto expected = named_paper(lib, lib->defaultpapername());
    ASSERT_TRUE(expected.has_value());
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
        // (AddressSanitizer's shadow memory needs the address space.)
        const rlimit memory{512L << 20, 512L << 20};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        ::alarm(20);
        std::string complaint;
        const auto choice = choose_sheet(lib, PrintRequest{}, nullptr, complaint);
        const double sides[2] = {choice ? choice->paper.width : -1, choice ? choice->paper.height : -1};
        _exit(::write(answer[1], sides, sizeof sides) == sizeof sides ? 0 : 1);
    }
    ::close(answer[1]);
    double sides[2] = {0, 0};
    const ssize_t got = ::read(answer[0], sides, sizeof sides);
    ::close(answer[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // Far over what one name takes, far under the limit a growing read meets.
    EXPECT_LT(usage.ru_maxrss, 128L << 10) << "KiB at most in the child";
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof sides)) << "the child ended with status " << status;
    EXPECT_EQ(sides[0], expected->width);
    EXPECT_EQ(sides[1], expected->height);
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialPaperFiles, ::testing::ValuesIn(SPECIAL_FILES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A CUPS destination's paper, good and bad, with A4 as the system's.
struct DestinationCase {
    const char* name;
    Paper destination;
    const char* requested;
    Paper expected;
};
void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const DestinationCase DESTINATION_CASES[] = {
    {"its_size_and_margins", {"na_letter_8.5x11in", 612, 792, 13, 14, 15, 16, true}, "",
     {"", 612, 792, 13, 14, 15, 16, true}},
    {"its_size_without_margins", {"na_letter_8.5x11in", 612, 792}, "", {"", 612, 792, 0, 0, 0, 0, false}},
    {"no_size_but_a_name_libpaper_knows", {"a5", 0, 0}, "", {"", A5.width, A5.height, 0, 0, 0, 0, false}},
    {"no_size_and_an_unknown_name", {"iso_x9_1x1mm", 0, 0, 5, 5, 5, 5, true}, "",
     {"", A4.width, A4.height, 0, 0, 0, 0, false}},
    {"no_media_at_all", {}, "", {"", A4.width, A4.height, 0, 0, 0, 0, false}},
    {"requested_of_the_same_size_keeps_its_margins", {"iso_a4_210x297mm", A4.width, A4.height, 5, 6, 7, 8, true},
     "A4", {"", A4.width, A4.height, 5, 6, 7, 8, true}},
    {"requested_of_another_size_has_no_margins", {"iso_a4_210x297mm", A4.width, A4.height, 5, 6, 7, 8, true},
     "legal", {"", LEGAL.width, LEGAL.height, 0, 0, 0, 0, false}},
};
// clang-format on

class DestinationPaper : public ::testing::TestWithParam<DestinationCase> {
protected:
    void SetUp() override {
        lib = pdf_library();
        if (lib == nullptr || !lib->has_paper) GTEST_SKIP() << "cairo or libpaper unavailable";
    }
    const PdfLibrary* lib = nullptr;
};

TEST_P(DestinationPaper, SheetAndMargins) {
    const DestinationCase& c = GetParam();
    const ScopedEnv size("PAPERSIZE", "a4");
    PrintRequest request;
    request.paper = c.requested;
    std::string complaint;
    const auto choice = choose_sheet(lib, request, &c.destination, complaint);
    ASSERT_TRUE(choice.has_value()) << complaint;
    EXPECT_TRUE(choice->chosen);
    const Paper& got = choice->paper;
    EXPECT_NEAR(got.width, c.expected.width, 0.01);
    EXPECT_NEAR(got.height, c.expected.height, 0.01);
    EXPECT_EQ(got.margins_known, c.expected.margins_known);
    if (c.expected.margins_known) {
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DestinationPaper, ::testing::ValuesIn(DESTINATION_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A destination without a sheet still prints: a system paper that libpaper
// does not know gives way to libpaper's default instead of a refusal.
TEST_F(DestinationPaper, AnUnknownSystemPaperIsNoRefusal) {
    const ScopedEnv size("PAPERSIZE", "bogus");
    const Paper none{};
    std::string complaint;
    const auto choice = choose_sheet(lib, PrintRequest{}, &none, complaint);
    ASSERT_TRUE(choice.has_value()) << complaint;
    const auto expected = named_paper(lib, lib->defaultpapername());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(choice->paper.width, expected->width);
    EXPECT_FALSE(choice->paper.margins_known);
}

TEST(PaperDisplayName, AsTheUserIsTold) {
    EXPECT_EQ(paper_display_name(Paper{"a5", 1, 1}), "A5");
    EXPECT_EQ(paper_display_name(Paper{"letter", 1, 1}), "Letter");
    EXPECT_EQ(paper_display_name(Paper{"iso_a6_105x148mm", 1, 1}), "A6");
    EXPECT_EQ(paper_display_name(Paper{"custom_216x72pt", 216, 72}), "3.0 x 1.0 in");
    EXPECT_EQ(paper_display_name(Paper{"", 144, 72}), "2.0 x 1.0 in");
}

}  // namespace
}  // namespace casepad::test
#endif
