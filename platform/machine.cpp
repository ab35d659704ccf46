/*
 * Passes each member of a Machine to that part's own setter and keeps no state here.
 */
#include "platform/machine.h"

#include "platform/machine_internal.h"

namespace casepad {

// Members left at their defaults are passed on too, so no part of an earlier machine stays
// installed.
void install_machine(const Machine& machine) {
    set_display(machine.display);
    set_key_source(machine.keys);
    set_printer_ports(machine.printers);
    set_exit_cleanup(machine.exit_cleanup);
    set_exit_handler(machine.exit_handler);
    set_disk_file_opener(machine.disk_files);
    set_web_page_opener(machine.web_pages);
    set_pdf_rendition(machine.pdf);
}

}  // namespace casepad
