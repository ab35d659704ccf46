// Output devices: the ports and printer drivers, the settings of where a
// run prints, readiness checks and opening the report stream, the printer setup menu.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_request.h"
#include "platform/printer_port.h"
#include "platform/reason.h"
#include "platform/report_stream.h"

namespace casepad {

inline constexpr std::int16_t PORT_SCREEN = 0;
inline constexpr std::int16_t PORT_LPT1 = 1;
inline constexpr std::int16_t PORT_LPT2 = 2;
inline constexpr std::int16_t PORT_DISK_FILE = 3;
inline constexpr int PORT_COUNT = 4;

inline constexpr std::int16_t DRIVER_SCREEN = 0;
inline constexpr std::int16_t DRIVER_EPSON = 1;
inline constexpr std::int16_t DRIVER_HP_LASERJET = 2;
inline constexpr std::int16_t DRIVER_PLAIN = 3;
inline constexpr int DRIVER_COUNT = 4;

// How a driver's page ends: the Screen's key prompt, or ejected on paper.
enum class DriverPageEnd : std::uint8_t { KEY_PROMPT, EJECT };
// The set-up a driver sends before its first page (report/page_setup.cpp).
enum class DriverSetup : std::uint8_t {
    NONE,
    ESC_P_LINE_SPACING,  // Epson: 1/6 inch line spacing
    PCL_PAGE,            // HP: paper, orientation, line spacing, top margin, text length
};

// One printer driver: one record holds all that differs between drivers.
// Lengths in decipoints (1/720 inch); the *_lines and *_columns fields are
// derived from them by compute_page_geometry at every run.
struct PrinterDriver {
    std::int16_t spare_flag;                 // 1 in every driver; unused
    std::int16_t driver_type;                // DRIVER_SCREEN ... DRIVER_PLAIN: which printer this drives
    std::int16_t driver_number;              // the record's index; unused
    std::int16_t page_lines;                 // lines of a page; unused
    std::int16_t page_columns;               // characters of a line; unused
    std::int16_t top_margin_lines;           // blank lines at the top of a page: the line each page starts at
    std::int16_t bottom_margin_lines;        // blank lines kept at the bottom of a page
    std::int16_t left_margin_columns;        // left_margin in columns: the column each page starts at
    std::int16_t right_margin_columns;       // right_margin in columns
    std::int16_t left_unprintable_columns;   // left_unprintable in columns
    std::int16_t right_unprintable_columns;  // right_unprintable in columns
    std::uint16_t left_unprintable;          // width at the sheet's left edge the printer cannot reach
    std::uint16_t right_unprintable;         // the same at the right edge
    std::uint16_t top_unprintable;           // the same at the top edge
    std::uint16_t bottom_unprintable;        // the same at the bottom edge
    std::uint16_t left_margin;               // further left margin of the driver's own
    std::uint16_t right_margin;              // further right margin of the driver's own
    std::int16_t pause_each_page;            // 1: the pause menu after each printed page
    std::int16_t printer_flag;               // 1 for the Epson and HP drivers; unused
    std::int16_t small_pitch;                // characters per inch; unused
    std::int16_t condensed_pitch;            // characters per inch; unused
    std::uint8_t expand_on_char;             // unused
    std::uint8_t expand_off_char;            // unused
    std::uint8_t line_feed_char;             // unused
    std::uint8_t form_feed_char;             // ejects a page; 0: blank lines eject it instead
    std::uint8_t rule_char;                  // the vertical rule of the notebook's boxes and heading
    std::uint8_t mark_char;                  // unused
    std::uint8_t box_char;                   // the fill between two rules that makes an empty box
    std::uint8_t escape_char;                // first byte of the reset and of the Epson tab-stop sequence
    std::uint8_t tab_char;                   // moves an Epson print head to its next tab stop
    PrinterLanguage language;                // what the printer makes of the bytes (a PDF of them, a CUPS job's form)
    const char* menu_name;                   // the name in the driver menu and on the setup screen
    std::string_view word;                   // the command line's --driver word
    std::string_view reset;                  // after escape_char when the stream opens; empty: no reset
    DriverSetup setup;                       // sent before the first page
    bool tab_stops;                          // holds the notebook's column stops and reaches them with tab_char
    DriverPageEnd page_end;                  // what ends each page
    std::int16_t prompt_lines;      // > 0: lines under the page kept for the key prompt, over the layout's margins
    std::int16_t fixed_page_lines;  // > 0: the page's length in lines, whatever the paper
    bool margins_from_layout;       // the layout's margins in lines written back into the driver
};

// Decipoints (1/720 inch).
struct PortPitch {
    std::uint16_t char_height;
    std::uint16_t leading;
    std::uint16_t char_width;
};

// How a port's report stream opens.
enum class PortOpening : std::uint8_t {
    console,    // the screen, which stays open after the run
    printer,    // one of the machine's printers
    disk_file,  // a file by name
};
// When a port takes a report: at once, or when its printer's status says so
// (the readiness dialogues hold the user until then).
enum class PortReadiness : std::uint8_t { always, printer_status };

// One output port: one record holds all that differs between ports.
struct OutputPort {
    std::int16_t port_type;       // PORT_SCREEN ... PORT_DISK_FILE: the record's place
    const char* menu_name;        // the name in the port menu and on the setup screen
    std::string_view word;        // the command line's --printer word; empty: none
    std::int16_t default_driver;  // the driver the port has at start
    PortPitch pitch;              // the lines and columns of its pages
    PortReadiness readiness;
    PortOpening opening;
    std::int16_t printer;  // PortOpening::printer: the machine's printer number; else -1
    PrinterRoute route;    // where the machine finds that printer: device nodes, then CUPS
    bool asks_file_name;   // the name is asked at print time
};

// The ports in menu order; each record's place is its port_type.
extern const std::array<OutputPort, PORT_COUNT> port_table;
// The record of `port`, or nullptr for a port no menu offers.
const OutputPort* port_record(std::int16_t port);
// The port whose command-line word is `word` (any case), or -1.
std::int16_t port_of_word(std::string_view word);
// The first port that opens as `opening` (a named CUPS destination is put
// in place of the first printer's), or -1.
std::int16_t first_port_opening(PortOpening opening);
// The port is the screen, whose stream stays open after a run.
bool port_is_console(std::int16_t port);
// How many of the machine's printers the ports use.
std::size_t printer_port_count();
// Each port's default_driver, as the map starts.
std::array<std::int16_t, PORT_COUNT> initial_port_drivers();

// Menu lists: element 0 is the title, element index + 1 the name (the
// drivers' names are their records' menu_name).
extern const std::array<const char*, PORT_COUNT + 1> port_names;
extern const std::array<const char*, DRIVER_COUNT + 1> driver_names;

extern std::array<PrinterDriver, DRIVER_COUNT> driver_table;
extern PrinterDriver* current_driver;
extern ReportStream* report_stream;

// The settings that say where and how a run prints, which the menus and
// the command line choose: the devices' part of the program's settings
// (Settings in shell/notebook.h), handed to every call that reads them.
struct OutputSettings {
    std::int16_t current_port = PORT_SCREEN;
    std::array<std::int16_t, PORT_COUNT> port_driver_map = initial_port_drivers();
    // What every run asks of its output beyond its driver's language: the
    // notebook's title and the paper the user chose (empty: none).
    std::string report_title;
    std::string report_paper;
    std::function<WebNotebook()> report_notebook;  // makes what a page for a browser shows
    // The fields of a fillable PDF's page (empty: a PDF that is only printed).
    std::vector<FormField> report_form;
    std::vector<std::string> report_form_marks;  // what its MARKS fields offer
    std::optional<HandForm> report_hand;         // a fillable PDF laid out for a hand
};
// The request of a run on `port` with the port's driver.
PrintRequest port_request(const OutputSettings& settings, std::int16_t port);

// The drivers as init_drivers fills the table: what never changes of them
// (names, words, behaviour) may be read before it runs.
const std::array<PrinterDriver, DRIVER_COUNT>& default_drivers();
// The driver whose command-line word is `word`, or -1.
std::int16_t driver_of_word(std::string_view word);

void init_drivers();
// The tables as a fresh load of the program has them (tests start from here).
void reset_devices();

// ---- Readiness and opening -----------------------------------------------
using PortStatus = std::int16_t;
inline constexpr PortStatus PORT_READY = 0;
inline constexpr PortStatus PORT_NO_DEVICE = 1;
inline constexpr PortStatus PORT_NOT_DETECTED = 2;
inline constexpr PortStatus PORT_BUSY = 3;

inline constexpr int FILE_NAME_LENGTH = 63;

PortStatus port_status(std::int16_t port);
// The port's stream, or none and why (the device's words where it says more
// than an error, as a PDF that cannot be made).
OpenResult open_port_stream(const OutputSettings& settings, std::int16_t port, const char* file_name);
std::int16_t check_printer_ready(std::int16_t port);
// open_port_stream after the file-name window and the readiness dialogues,
// then start_report_stream; none (no reason) when the user gave up.
OpenResult open_report_device(OutputSettings& settings, std::int16_t port);
// The last steps of open_report_device, for a stream opened without its
// dialogues: records port, driver and stream and resets the printer.  The
// stream, or none with the open's reason.
OpenResult start_report_stream(OutputSettings& settings, std::int16_t port, OpenResult opened);
// Within one job the printer behind a port is asked once: while one of these
// lives, its last look serves the readiness check and the open after it
// (each key in a readiness dialogue asks again).
class PortStatusKept {
public:
    explicit PortStatusKept(std::int16_t port);
    ~PortStatusKept();
    PortStatusKept(const PortStatusKept&) = delete;
    PortStatusKept& operator=(const PortStatusKept&) = delete;

private:
    int printer_ = -1;
};
// What the port's last status means in words where the status says less
// ("bravo is not accepting jobs"); empty when it says it all.
std::string port_status_words(std::int16_t port);
// The first line of the readiness dialogue for a status that is not ready.
const char* port_status_text(PortStatus status);

// ---- Printer setup menu --------------------------------------------------
// Changes the settings' drivers; the port chosen, from `port` on.
std::int16_t printer_setup(OutputSettings& settings, std::int16_t port);

}  // namespace casepad
