// The machine's parts, wired in one place: the program installs the real
// terminal and printers, the tests and the fuzzer install their fakes, all
// through install_machine.  A part left out is a null object (nothing shown,
// every key Escape, no printer), never an implementation of the seam's own.
#pragma once

#include <vector>

#include "platform/pdf_rendition.h"
#include "platform/program_exit.h"
#include "platform/stream_sinks.h"

namespace casepad {

struct Display;
struct KeySource;
struct PrinterPort;

struct Machine {
    Display* display = nullptr;            // where the screen model is shown
    KeySource* keys = nullptr;             // where key words come from
    std::vector<PrinterPort*> printers{};  // printers 0, 1, ...: the ports' printers (devices/port_tables.cpp)
    CleanupHook exit_cleanup = nullptr;    // last thing at exit: the terminal given back
    ExitHandler exit_handler = nullptr;    // tests: ends a run without ending the process
    DiskFileOpener disk_files = nullptr;   // the Disk File's opening; none: the bytes as they are
    DiskFileOpener web_pages = nullptr;   // the Disk File's opening of a name ending in .html or .htm; none: as any
    PdfRendition pdf{};                    // the PDF rendition; none: no PDF can be made
};

// Installs every part of the machine, replacing whatever was installed.
void install_machine(const Machine& machine);

}  // namespace casepad
