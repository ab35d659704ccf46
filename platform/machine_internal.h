// How install_machine puts each part in place: only platform/ includes this
// (the test layers.includes holds it so), so that nothing but the wiring
// point can change a part.  nullptr installs the part's null object.
#pragma once

#include <span>

#include "platform/pdf_rendition.h"
#include "platform/program_exit.h"
#include "platform/stream_sinks.h"

namespace casepad {

struct Display;
struct KeySource;
struct PrinterPort;

void set_display(Display* display);
void set_key_source(KeySource* source);
// The machine's printers 0, 1, ...; a nullptr among them is the absent printer.
void set_printer_ports(std::span<PrinterPort* const> ports);
void set_exit_handler(ExitHandler handler);
void set_exit_cleanup(CleanupHook hook);
void set_disk_file_opener(DiskFileOpener opener);  // nullptr: stream_open_file
void set_web_page_opener(DiskFileOpener opener);   // nullptr: the Disk File's opener
void set_pdf_rendition(const PdfRendition& rendition);

}  // namespace casepad
