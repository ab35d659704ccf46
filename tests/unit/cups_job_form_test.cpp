// Which form a CUPS job takes, and what the scheduler's word on a handed-over
// job means for the run.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "printers/cups_job_follow.h"
#include "printers/cups_job_form.h"

namespace casepad {
namespace {

constexpr int CLASS = 0x0001;
constexpr int PRINTER = 0x201044;  // a local printer that can copy, on small media, not shared

struct FormCase {
    const char* name;
    const char* model;
    int type;
    const char* option;
    const char* environment;
    CupsJobForm form;
    bool members_take_raw = false;
    bool far_end_takes_pdf = false;
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class JobForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(JobForm, FromTheQueueAndTheUsersChoice) {
    const FormCase& c = GetParam();
    const CupsQueueFacts facts{c.model, c.type, c.option, c.environment, c.members_take_raw, c.far_end_takes_pdf};
    EXPECT_EQ(cups_job_form(facts), c.form);
    // The far end is asked only where its word decides.
    const bool forced = cups_form_choice(c.environment) || cups_form_choice(c.option);
    EXPECT_EQ(cups_form_asks_far_end(facts),
              !forced && (c.type & CLASS) == 0 &&
                  (std::string(c.model) == "Local Raw Printer" || std::string(c.model) == "Remote Printer"));
}

constexpr auto RAW = CupsJobForm::raw;
constexpr auto PDF = CupsJobForm::pdf;

INSTANTIATE_TEST_SUITE_P(
    Cases, JobForm,
    ::testing::Values(
        // The scheduler's own names for its queues without a driver.
        FormCase{"raw_queue", "Local Raw Printer", 0x200004, "", "", RAW},
        FormCase{"remote_queue_without_driver", "Remote Printer", 0x200006, "", "", RAW},
        // A queue that passes its jobs to another IPP server whose printer takes PDF.
        FormCase{"remote_queue_far_end_takes_pdf", "Local Raw Printer", 0x200004, "", "", PDF, false, true},
        FormCase{"browsed_queue_far_end_takes_pdf", "Remote Printer", 0x200006, "", "", PDF, false, true},
        FormCase{"option_raw_over_the_far_end", "Local Raw Printer", 0x200004, "raw", "", RAW, false, true},
        // A class's job is one that every member prints.
        FormCase{"class_of_raw_queues", "Local Printer Class", 0x280005 | CLASS, "", "", RAW, true},
        FormCase{"class_with_a_driverless_member", "Local Printer Class", 0x280005 | CLASS, "", "", PDF, false},
        FormCase{"option_raw_on_class_of_driverless", "Local Printer Class", 0x280005 | CLASS, "raw", "", RAW, false},
        // Queues with a driver: driverless, a PPD of a PCL printer, one of unknown name.
        FormCase{"driverless", "Printer - IPP Everywhere", PRINTER, "", "", PDF},
        FormCase{"pcl_driver", "Generic PCL Laser Printer", 0x203044, "", "", PDF},
        FormCase{"no_model_given", "", 0, "", "", PDF},
        // The name is the scheduler's exact text, not a pattern.
        FormCase{"model_naming_raw_otherwise", "Raw Printer Co. Model 5", PRINTER, "", "", PDF},
        // The user's option for the destination wins over the queue.
        FormCase{"option_raw_on_driverless", "Printer - IPP Everywhere", PRINTER, "raw", "", RAW},
        FormCase{"option_pdf_on_raw_queue", "Local Raw Printer", 0x200004, "PDF", "", PDF},
        FormCase{"option_auto_is_the_queues", "Local Raw Printer", 0x200004, "auto", "", RAW},
        FormCase{"option_unknown_is_the_queues", "Printer - IPP Everywhere", PRINTER, "postscript", "", PDF},
        // The environment wins over the option.
        FormCase{"environment_over_option", "Local Raw Printer", 0x200004, "raw", "pdf", PDF},
        FormCase{"environment_raw_on_driverless", "Printer - IPP Everywhere", PRINTER, "pdf", "Raw", RAW},
        FormCase{"environment_unknown_leaves_option", "Printer - IPP Everywhere", PRINTER, "raw", "yes", RAW}),
    [](const ::testing::TestParamInfo<FormCase>& param_info) { return std::string(param_info.param.name); });

struct OutcomeCase {
    const char* name;
    int state;
    const char* reasons;
    CupsJobOutcome outcome;
    const char* printer_message = "";
    const char* printer_reasons = "none";
    bool queue_stopped = false;  // the queue was paused before the job
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class JobOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(JobOutcome, FromStateAndReasons) {
    const OutcomeCase& c = GetParam();
    EXPECT_EQ(cups_job_outcome({c.state, c.reasons, c.printer_message, c.printer_reasons, c.queue_stopped}), c.outcome);
}

constexpr int PENDING = 3;
constexpr int HELD = 4;
constexpr int PROCESSING = 5;
constexpr int STOPPED = 6;
constexpr int CANCELED = 7;
constexpr int ABORTED = 8;
constexpr int COMPLETED = 9;
constexpr auto GOING = CupsJobOutcome::going;
constexpr auto PRINTING = CupsJobOutcome::printing;
constexpr auto DONE = CupsJobOutcome::done;
constexpr auto FAILED = CupsJobOutcome::failed;
constexpr auto WAITING = CupsJobOutcome::waiting;

INSTANTIATE_TEST_SUITE_P(
    Cases, JobOutcome,
    ::testing::Values(
        // Waiting for a busy printer, held, printing: not a failure.
        OutcomeCase{"pending", PENDING, "none", GOING}, OutcomeCase{"queued", PENDING, "job-queued", GOING},
        OutcomeCase{"held", HELD, "job-hold-until-specified", GOING},
        OutcomeCase{"printing", PROCESSING, "job-printing", GOING},
        OutcomeCase{"completed", COMPLETED, "job-completed-successfully", DONE},
        OutcomeCase{"completed_no_reasons", COMPLETED, "", DONE},
        OutcomeCase{"stopped", STOPPED, "job-stopped", FAILED},
        OutcomeCase{"canceled_at_printer", CANCELED, "processing-to-stop-point", FAILED},
        OutcomeCase{"aborted", ABORTED, "aborted-by-system", FAILED},
        // Refusals in the reasons, whatever the state.
        OutcomeCase{"format_refused_while_printing", PROCESSING, "job-printing, unsupported-document-format", FAILED},
        OutcomeCase{"format_error", PROCESSING, "document-format-error", FAILED},
        OutcomeCase{"queue_stopped_under_it", PENDING, "printer-stopped", FAILED},
        OutcomeCase{"completed_with_errors", COMPLETED, "job-completed-with-errors", FAILED},
        // A keyword is a whole word.
        OutcomeCase{"reason_containing_a_refusal", PROCESSING, "x-printer-stopped-soon", GOING},
        // The printer has the whole document: its fate is the printer's now.
        OutcomeCase{"printer_has_it", PROCESSING, "job-printing", PRINTING, "Printing.",
                    "cups-waiting-for-job-completed"},
        OutcomeCase{"printer_has_it_among_others", PROCESSING, "job-printing", PRINTING, "",
                    "media-low-report, cups-waiting-for-job-completed"},
        OutcomeCase{"held_while_backend_waits", HELD, "job-hold-until-specified", GOING, "",
                    "cups-waiting-for-job-completed"},
        OutcomeCase{"refused_though_the_backend_waits", PROCESSING, "document-format-error", FAILED, "",
                    "cups-waiting-for-job-completed"},
        // A filter that failed, seconds before the job's state says so.
        OutcomeCase{"filter_failed_while_processing", PROCESSING, "job-printing", FAILED, "Filter failed"},
        OutcomeCase{"filter_failed_then_completed", COMPLETED, "processing-to-stop-point", FAILED, "Filter failed"},
        // A driverless printer that refused the document CUPS sent it.
        OutcomeCase{"document_refused_by_printer", COMPLETED, "processing-to-stop-point", FAILED,
                    "Unable to add document to print job."},
        OutcomeCase{"other_message_while_processing", PROCESSING, "job-printing", GOING, "Connecting to printer."},
        // A queue paused before the job holds it: it waits, unless refused.
        OutcomeCase{"paused_queue_holds_it", PENDING, "printer-stopped", WAITING, "", "none", true},
        OutcomeCase{"paused_queue_holds_it_held", HELD, "job-hold-until-specified", WAITING, "", "none", true},
        OutcomeCase{"paused_queue_refused_format", PENDING, "printer-stopped,document-format-error", FAILED, "", "none",
                    true},
        OutcomeCase{"paused_queue_job_aborted", ABORTED, "printer-stopped", FAILED, "", "none", true},
        OutcomeCase{"paused_queue_resumed_printing", PROCESSING, "job-printing", GOING, "", "none", true}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace casepad
