/*
 * Picks a form purely from the facts passed in; nothing here queries the scheduler.
 * cups_form_asks_far_end is of use before far_end_takes_pdf is filled in, and cups_job_form then
 * reads that fact.
 */
#include "printers/cups_job_form.h"

#include <string>

#include "platform/text.h"

namespace casepad {

namespace {
constexpr int PRINTER_TYPE_CLASS = 0x0001;  // CUPS_PRINTER_CLASS

}  // namespace

std::optional<CupsJobForm> cups_form_choice(std::string_view value) {
    if (same_ascii_word(value, "raw")) return CupsJobForm::raw;
    if (same_ascii_word(value, "pdf")) return CupsJobForm::pdf;
    return std::nullopt;
}

bool cups_is_class(int printer_type) { return (printer_type & PRINTER_TYPE_CLASS) != 0; }

namespace {

// The scheduler's names for its queues without a driver.
bool without_driver(const CupsQueueFacts& queue) {
    return queue.make_and_model == "Local Raw Printer" || queue.make_and_model == "Remote Printer";
}

}  // namespace

bool cups_form_asks_far_end(const CupsQueueFacts& queue) {
    // These conditions mirror the order of choice in cups_job_form, so a change to one needs the
    // other checked.
    return !cups_form_choice(queue.environment) && !cups_form_choice(queue.option) &&
           !cups_is_class(queue.printer_type) && without_driver(queue);
}

CupsJobForm cups_job_form(const CupsQueueFacts& queue) {
    // The first match wins: "raw" here beats an option of "pdf", while "auto" yields nothing and
    // falls through to the option.
    if (const auto forced = cups_form_choice(queue.environment)) return *forced;
    if (const auto chosen = cups_form_choice(queue.option)) return *chosen;
    if (without_driver(queue)) return queue.far_end_takes_pdf ? CupsJobForm::pdf : CupsJobForm::raw;
    if (cups_is_class(queue.printer_type)) return queue.members_take_raw ? CupsJobForm::raw : CupsJobForm::pdf;
    return CupsJobForm::pdf;
}

}  // namespace casepad
