#include "platform/machine.h"

#include "platform/display.h"
#include "platform/key_source.h"
#include "platform/printer_port.h"

namespace casepad {

void install_machine(const Machine& machine) {
    set_display(machine.display);
    set_key_source(machine.keys);
    set_printer_port(0, machine.printers[0]);
    set_printer_port(1, machine.printers[1]);
    set_exit_cleanup(machine.exit_cleanup);
    set_exit_handler(machine.exit_handler);
    set_disk_file_opener(machine.disk_files);
    set_pdf_rendition(machine.pdf);
}

}  // namespace casepad
