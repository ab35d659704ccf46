// PENDING: page setup
#include "report/report.h"
namespace casepad {
std::int16_t send_page_setup(ReportStream*, const PrinterDriver&, const PageLayout&, const PaperSize&) { return 1; }
std::int16_t send_tab_stops(ReportStream*, const PrinterDriver&, const std::int16_t*) { return 1; }
}  // namespace casepad
