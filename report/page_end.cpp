// PENDING: padding and page end
#include "report/report.h"
namespace casepad {
void pad_to_column(ReportStream*, std::int16_t, const std::int16_t*, const PrinterDriver&) {}
void write_line_end(ReportStream*) {}
void eject_page(ReportStream*, const PrinterDriver&) {}
std::int16_t end_of_page(ReportStream*, const PrinterDriver&) { return 0; }
}  // namespace casepad
