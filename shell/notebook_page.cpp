// PENDING: notebook page
#include "shell/notebook.h"
namespace casepad {
std::int16_t print_notebook_page(ReportStream*) { return 0; }
void print_page_heading(ReportStream*) {}
void print_section_heading(ReportStream*, const char*) {}
void print_name_row(ReportStream*, const char*) {}
void print_rule(ReportStream*, std::int16_t) {}
}  // namespace casepad
