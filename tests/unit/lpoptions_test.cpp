// The lpoptions files as lp reads them, and the options a job is sent with.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "printers/cups_job_request.h"
#include "printers/lpoptions.h"

namespace casepad {
namespace {

std::string shown(const CupsOptions& options) {
    std::string out;
    for (const CupsOption& o : options) out += (out.empty() ? "" : "|") + o.name + "=" + o.value;
    return out;
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* options;  // name=value, joined by '|'
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class LpoptionsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LpoptionsParse, AsLibcupsParsesThem) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(shown(lpoptions_parse(c.text)), c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LpoptionsParse,
    ::testing::Values(
        ParseCase{"empty", "", ""}, ParseCase{"blanks", " \t \r", ""},
        ParseCase{"pairs", "media=A4 copies=2", "media=A4|copies=2"},
        ParseCase{"tabs_and_carriage_return", "a=1\tb=2\r", "a=1|b=2"},
        ParseCase{"bare_name_is_true", "collate", "collate=true"},
        ParseCase{"no_prefix_is_false", "nocollate", "collate=false"}, ParseCase{"no_alone_is_nothing", "no", ""},
        ParseCase{"later_wins_in_first_place", "a=1 b=2 A=3", "a=3|b=2"},
        ParseCase{"quoted", "job-name='a b' x=\"c d\"", "job-name=a b|x=c d"},
        ParseCase{"backslash", "x=a\\ b y=c\\\\d", "x=a b|y=c\\d"},
        // A quote only opens a value, as in libcups.
        ParseCase{"quote_inside_a_word", "media=a,'b c'", "media=a,'b|c'=true"},
        ParseCase{"quote_after_a_letter", "x=a'b c'd", "x=a'b|c'd=true"},
        ParseCase{"unterminated_quote", "x='a b", "x=a b"},
        ParseCase{"collection_kept_whole", "media-col={media-size={x-dimension=1}} y=2",
                  "media-col={media-size={x-dimension=1}}|y=2"},
        ParseCase{"unclosed_collection", "x={a=1", "x={a=1"}, ParseCase{"blank_around_equals", "a = 1", "a=|1=true"},
        ParseCase{"empty_value", "a= b=2", "a=|b=2"}, ParseCase{"equals_without_name_ends", "a=1 =2 b=3", "a=1"}),
    [](const ::testing::TestParamInfo<ParseCase>& param_info) { return std::string(param_info.param.name); });

// The lines of a system file then a user file.
const char* const FILES =
    "# a comment\n"
    "Dest bravo copies=2 sides=two-sided-long-edge\n"
    "Dest bravo/draft print-quality=3\n"
    "Default charlie/big media=A3\n"
    "Bogus bravo copies=9\n"
    "Dest\n"
    "dest BRAVO copies=3\n"
    "Dest bravo/Draft copies=4\n";

struct ForCase {
    const char* name;
    const char* queue;
    const char* instance;
    const char* options;
};
void PrintTo(const ForCase& c, std::ostream* os) { *os << c.name; }

class LpoptionsFor : public ::testing::TestWithParam<ForCase> {};

TEST_P(LpoptionsFor, TheQueuesOrTheInstancesOwnLines) {
    const ForCase& c = GetParam();
    EXPECT_EQ(shown(lpoptions_for(lpoptions_lines(FILES), c.queue, c.instance)), c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LpoptionsFor,
    ::testing::Values(ForCase{"queue_later_line_wins", "bravo", "", "copies=3|sides=two-sided-long-edge"},
                      ForCase{"instance_its_own_lines_alone", "bravo", "draft", "print-quality=3|copies=4"},
                      ForCase{"default_line_gives_options", "charlie", "big", "media=A3"},
                      ForCase{"instance_without_lines", "bravo", "none", ""},
                      ForCase{"queue_without_lines", "zulu", "", ""}),
    [](const ::testing::TestParamInfo<ForCase>& param_info) { return std::string(param_info.param.name); });

TEST(Lpoptions, LastDefaultLineIsTheDefault) {
    EXPECT_EQ(lpoptions_default(lpoptions_lines(FILES)), "charlie/big");
    EXPECT_EQ(lpoptions_default(lpoptions_lines("Default a\nDefault b/x\nDefault c\n")), "c");
    EXPECT_EQ(lpoptions_default(lpoptions_lines("Dest a\n")), "");
    // A name without its queue names nothing.
    EXPECT_EQ(lpoptions_default(lpoptions_lines("Default a\nDefault /x\nDefault /\n")), "a");
}

struct JobOptionsCase {
    const char* name;
    const char* saved;
    CupsJobForm form;
    const char* media;
    const char* options;
};
void PrintTo(const JobOptionsCase& c, std::ostream* os) { *os << c.name; }

class JobOptions : public ::testing::TestWithParam<JobOptionsCase> {};

TEST_P(JobOptions, SavedOnesLessTheSizeChangingOnes) {
    const JobOptionsCase& c = GetParam();
    EXPECT_EQ(shown(cups_job_options(lpoptions_parse(c.saved), c.form, c.media)), c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobOptions,
    ::testing::Values(
        JobOptionsCase{"pdf_asks_for_no_scaling", "", CupsJobForm::pdf, "", "print-scaling=none"},
        JobOptionsCase{"raw_asks_for_nothing", "", CupsJobForm::raw, "", ""},
        JobOptionsCase{"others_pass", "copies=2 sides=two-sided-long-edge output-bin=face-up print-quality=5",
                       CupsJobForm::raw, "", "copies=2|sides=two-sided-long-edge|output-bin=face-up|print-quality=5"},
        JobOptionsCase{"size_changing_ones_left_out",
                       "Print-Scaling=fit fit-to-page fitplot number-up=2 scaling=50 natural-scaling=80 ppi=100 "
                       "landscape orientation-requested=4 copies=2",
                       CupsJobForm::pdf, "", "copies=2|print-scaling=none"},
        JobOptionsCase{"the_programs_own_option_left_out", "casepad-format=pdf copies=2", CupsJobForm::pdf, "",
                       "copies=2|print-scaling=none"},
        JobOptionsCase{"media_over_the_saved_one", "media=A4 copies=2", CupsJobForm::pdf, "na_letter_8.5x11in",
                       "media=na_letter_8.5x11in|copies=2|print-scaling=none"},
        JobOptionsCase{"saved_media_kept_without_one", "media=A4", CupsJobForm::raw, "", "media=A4"}),
    [](const ::testing::TestParamInfo<JobOptionsCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace casepad
