// PENDING: page geometry
#include "report/report.h"
namespace casepad {
const std::array<PaperSize, 6> paper_sizes{};
const std::array<PortPitch, PORT_COUNT> port_pitch_table{};
PageLayout page_layout{};
std::int16_t page_number = 0, page_line = 0, lines_per_page = 0, body_lines = 0, print_column = 0;
void compute_page_geometry(PrinterDriver&, PageLayout&, const PortPitch&, const PaperSize&) {}
void reset_report() {}
}  // namespace casepad
