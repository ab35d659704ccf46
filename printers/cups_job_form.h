// Which form a CUPS job takes: the driver's bytes as they are, or the PDF
// rendition of them.  A queue without a driver of its own hands a job to the
// device unchanged, so it gets the bytes; any other queue converts what it
// gets for its printer, and the PDF is what every one of them can convert
// (a driverless queue refuses or passes on raw bytes the printer cannot use).
#pragma once

#include <optional>
#include <string_view>

namespace casepad {

enum class CupsJobForm { raw, pdf };

// The destination option (lpoptions -p NAME -o casepad-format=raw|pdf) and
// the environment variable (for every destination, over the option) that
// force one form.
inline constexpr const char* CUPS_FORMAT_OPTION = "casepad-format";
inline constexpr const char* CUPS_FORMAT_ENVIRONMENT = "CASEPAD_CUPS_FORMAT";

// "raw" or "pdf", in any case; nothing for anything else (unset, "auto").
std::optional<CupsJobForm> cups_form_choice(std::string_view value);

// What the scheduler and the user say of a destination.
struct CupsQueueFacts {
    // printer-make-and-model.  The scheduler names its queues without a
    // driver "Local Raw Printer" (a device of its own) and "Remote Printer"
    // (another server's queue, taking the job as it is).
    std::string_view make_and_model;
    int printer_type = 0;          // printer-type bits; 1: a class
    std::string_view option;       // the casepad-format option, or empty
    std::string_view environment;  // CASEPAD_CUPS_FORMAT, or empty
    // For a class: every member takes raw (each one's own form is raw).
    bool members_take_raw = false;
    // For a queue without a driver that passes its jobs to another IPP
    // server (a remote queue): that far end takes PDF.
    bool far_end_takes_pdf = false;
};

// Whether the form waits on the far end's word: a queue without a driver,
// not a class, whose form neither the environment nor the option forces.
bool cups_form_asks_far_end(const CupsQueueFacts& queue);

// Whether printer-type says the destination is a class.
bool cups_is_class(int printer_type);

// The environment's choice, else the option's, else raw for a queue without
// a driver (PDF where its far end takes PDF: the queue passes the document
// on as it is), and for a class whose members all take raw, else PDF: a class
// hands each job to one member, so the job must be one they all can print.
CupsJobForm cups_job_form(const CupsQueueFacts& queue);

}  // namespace casepad
