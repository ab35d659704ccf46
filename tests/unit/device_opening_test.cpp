// Readiness of the ports, the printer dialogues, and opening the report
// stream with the file-name window and the printer reset.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/heap.h"
#include "platform/printer_port.h"
#include "platform/stream_sinks.h"
#include "report/report.h"
#include "screen/screen.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// Drives port readiness, the printer dialogues and the opening of the report stream with fake
// printers and scripted keys. It then checks the screens shown, the bytes received and the port,
// driver and stream left selected. The tests climb in layers: port_status, check_printer_ready,
// open_port_stream, then open_report_device, which joins them and sends the driver's reset. Keys
// are loaded before the call under test, and the script keeps a copy of the screen at each key
// request for comparison. A stream opened through the fixture is remembered for closing, so a test
// that closes it itself must clear that pointer.
const std::string PROMPT = "Press ESC to stop, any other key to continue";

// The dialogues a test can expect at a key request. There is no value for a ready printer, because
// that shows nothing.
enum class Shown { no_device, not_detected, busy };

// Used for failure messages. Leaving out a default label lets a compiler warn when a new
// enumerator has no case here.
const char* name_of(Shown d) {
    switch (d) {
        case Shown::no_device: return "no device";
        case Shown::not_detected: return "not detected";
        case Shown::busy: return "busy";
    }
    return "?";
}

// A dialogue as the user sees it: a cleared screen, two centred lines and
// the key prompt bar on row 10.
ScreenModel dialogue_screen(Shown d) {
    // Tests fill the screen with a pattern before the call, so starting from a blank model means
    // that cells the dialogue failed to clear show up as differences.
    ScreenModel s = blank_screen();
    switch (d) {
        case Shown::no_device:
            // Columns centre the text on 80 cells: this line has 46 characters, so it starts at
            // (80 - 46) / 2 = 17. The 27 characters of the next line would give 26.5, which is
            // rounded up to 27.
            put_text(s, 5, 17, "Device doesn't exist, or is not a print device");
            put_text(s, 6, 27, "Please pick another printer");
            break;
        case Shown::not_detected:
            put_text(s, 5, 28, "Unable to detect printer");
            put_text(s, 6, 29, "Please turn on printer");
            break;
        case Shown::busy:
            put_text(s, 5, 19, "Printer is busy, off line, or out of paper");
            put_text(s, 6, 27, "Please correct problem now");
            break;
    }
    // The bar is reversed over the whole row, not just under the 44 characters of the prompt.
    put_attr(s, 10, 0, SCREEN_COLS, ATTR_REVERSE);
    put_text(s, 10, 18, PROMPT, ATTR_REVERSE);
    s.cursor_row = 11;
    s.cursor_col = 0;
    return s;
}

// Fixture for the tests that open devices. The selection it marks and checks is three values that
// must move together: settings.current_port, current_driver and report_stream. A successful open
// sets all three, and a failed one must leave all three as they were.
class DeviceOpening : public ProgramTest {
protected:
    // The driver table is set up before every test, after the base fixture, because the tests
    // point into it and open through it.
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
    }
    // The stream is closed before the base fixture is torn down and while dir still exists, since
    // closing a disk file is what puts it in place under its name.
    void TearDown() override {
        close_opened();
        ProgramTest::TearDown();
    }
    // Ends the run's stream: a disk file has its name from then on.
    void close_opened() {
        // A failed open leaves null here, and the console is shared, so neither is closed.
        // Clearing the pointer afterwards lets a test call this itself and TearDown call it again
        // without a second close.
        if (opened != nullptr && opened != console_stream()) stream_close(opened);
        opened = nullptr;
    }
    // Rewinds the script and drops old screens, so script.screens[0] is the first key request of
    // the next call, even in tests that loop.
    void press(std::vector<std::uint16_t> k) {
        script.keys = std::move(k);
        script.next = 0;
        script.screens.clear();
    }
    // Runs open_report_device and keeps the stream for closing.
    ReportStream* open(std::int16_t port, std::vector<std::uint16_t> k = {}) {
        // Keys are loaded even when the list is empty, so nothing carries over from an earlier
        // call. The previous value of opened is overwritten without being closed: a test that
        // opens repeatedly must close each stream first.
        press(std::move(k));
        opened = open_report_device(settings, port).value;
        return opened;
    }
    // Puts the selection where no successful open would leave it.
    void mark_selection() {
        // The tests that call this go on to open LPT1, the disk file or an unknown port, with
        // drivers other than Epson, so a port or driver stored before the open has succeeded is
        // noticed.
        settings.current_port = PORT_LPT2;
        current_driver = &driver_table[DRIVER_EPSON];
        report_stream = nullptr;
    }
    void expect_selection_unchanged() {
        EXPECT_EQ(settings.current_port, PORT_LPT2);
        EXPECT_EQ(current_driver, &driver_table[DRIVER_EPSON]);
        EXPECT_EQ(report_stream, nullptr);
    }
    // The driver is compared by address, so current_driver must point at the entry in driver_table
    // itself; an equal copy would fail.
    void expect_selection(std::int16_t port, std::int16_t driver, ReportStream* stream) {
        EXPECT_EQ(settings.current_port, port);
        EXPECT_EQ(current_driver, &driver_table[static_cast<std::size_t>(driver)]);
        EXPECT_EQ(report_stream, stream);
    }
    // The stream still to be closed, or null when there is none.
    ReportStream* opened = nullptr;
    TempDir dir;
};

// ---- port_status -------------------------------------------------------------

TEST_F(DeviceOpening, ScreenAndDiskFileAreReadyWithoutAnyQuery) {
    // A byte of 0x00 would read as "not detected" on a parallel port, so an unwanted query would
    // show in the answer as well as in the counts.
    printer1.statuses = {0x00};
    printer2.statuses = {0x00};
    EXPECT_EQ(port_status(PORT_SCREEN), PORT_READY);
    EXPECT_EQ(port_status(PORT_DISK_FILE), PORT_READY);
    EXPECT_EQ(printer1.status_queries, 0u);
    EXPECT_EQ(printer2.status_queries, 0u);
}

// Tries the first number past the ports, one below them and the largest 16-bit value; all must be
// turned down before any printer is asked.
TEST_F(DeviceOpening, PortsNoMenuOffersDoNotExist) {
    EXPECT_EQ(port_status(PORT_COUNT), PORT_NO_DEVICE);
    EXPECT_EQ(port_status(-1), PORT_NO_DEVICE);
    EXPECT_EQ(port_status(0x7FFF), PORT_NO_DEVICE);
    EXPECT_EQ(printer1.status_queries + printer2.status_queries, 0u);
}

// The rows amount to a rule applied in order: bit 0x80 set means ready, otherwise a value below
// 0x10 means not detected, and the rest is busy. So 0xC8 is ready despite its other bits, 0x40 is
// busy and 0x0F is not detected.
TEST_F(DeviceOpening, StatusByteDecidesTheParallelPortStatus) {
    using Case = Case<std::uint8_t, PortStatus>;  // a status byte, and the port's status
    // clang-format off
    const Case cases[] = {
        {0x90, PORT_READY},         // not busy, selected
        {0xB0, PORT_READY},         // not busy, out of paper
        {0x80, PORT_READY},
        {0xC8, PORT_READY},         // not busy wins over the error bit
        {0xFF, PORT_READY},
        {0x10, PORT_BUSY},          // selected, busy
        {0x30, PORT_BUSY},          // selected, out of paper, busy
        {0x40, PORT_BUSY},
        {0x18, PORT_BUSY},
        {0x00, PORT_NOT_DETECTED},
        {0x08, PORT_NOT_DETECTED},
        {0x01, PORT_NOT_DETECTED},
        {0x0F, PORT_NOT_DETECTED},  // below 16 whatever the low bits say
    };
    // clang-format on
    for (const Case& c : cases) {
        printer1.statuses = {c.in};
        // Reset for each row, so that the check below proves one query per call rather than a
        // running total.
        printer1.status_queries = 0;
        EXPECT_EQ(port_status(PORT_LPT1), c.want) << "byte " << int{c.in};
        EXPECT_EQ(printer1.status_queries, 1u);
    }
}

// The two printers answer differently, so mixed-up ports would swap the results.
TEST_F(DeviceOpening, EachParallelPortAsksItsOwnPrinter) {
    printer1.statuses = {0x00};
    printer2.statuses = {0x90};
    EXPECT_EQ(port_status(PORT_LPT2), PORT_READY);
    EXPECT_EQ(port_status(PORT_LPT1), PORT_NOT_DETECTED);
    EXPECT_EQ(printer1.status_queries, 1u);
    EXPECT_EQ(printer2.status_queries, 1u);
}

// Something that is there but is no printer.
struct NotAPrinter final : PrinterPort {
    unsigned status_queries = 0;
    unsigned opens = 0;
    std::uint8_t status() override {
        ++status_queries;
        // A byte that means ready, so that is_print_device alone can be the reason this port is
        // turned down.
        return 0x90;
    }
    SinkResult open(const PrintRequest& /*request*/) override {
        ++opens;
        return nullptr;
    }
    bool is_print_device() override { return false; }
};

TEST_F(DeviceOpening, NodeThatIsNoPrinterDoesNotExistAsADevice) {
    NotAPrinter other;
    // Printers are numbered from 0 here, so 1 is the one behind PORT_LPT2. The port must be ruled
    // out by is_print_device before its status is read, hence the zero queries below.
    use_printer(1, other);
    EXPECT_EQ(port_status(PORT_LPT2), PORT_NO_DEVICE);
    EXPECT_EQ(other.status_queries, 0u);
    EXPECT_EQ(open_port_stream(settings, PORT_LPT2, "").value, nullptr);
    EXPECT_EQ(other.opens, 0u);
}

// ---- check_printer_ready ----------------------------------------------------------

struct DialogueCase {
    const char* what;
    std::vector<std::uint8_t> statuses;  // one per query, the last repeats
    std::vector<std::uint16_t> keys;
    // 1 when the caller may go on and open the port, 0 when the user gave up.
    std::int16_t result;
    std::vector<Shown> shown;  // the dialogue at each key request
};

// gtest calls this to describe the parameter in messages; without it a struct is dumped as raw
// bytes.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.what; }

// Takes WithParamInterface rather than TestWithParam, because the fixture already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class ReadinessDialogue : public DeviceOpening, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(ReadinessDialogue, ShowsTheDialoguesInTurn) {
    const DialogueCase& c = GetParam();
    printer1.statuses = c.statuses;
    // Gives the dialogue something to clear, since a screen that was blank already would hide a
    // missing clear.
    fill_screen_pattern();
    press(c.keys);
    EXPECT_EQ(check_printer_ready(PORT_LPT1), c.result);
    // Must be an ASSERT: the loop indexes both lists by the expected count.
    ASSERT_EQ(script.screens.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
        EXPECT_EQ(screen_differences(script.screens[i], dialogue_screen(c.shown[i])), "")
            << "key request " << i << ", expected the " << name_of(c.shown[i]) << " dialogue";
    }
    // Every scripted key was taken, so no dialogue ended early; asking whether a printer is ready
    // must not open it either.
    EXPECT_EQ(script.next, c.keys.size());
    EXPECT_EQ(printer1.opens, 0u);
}

const std::uint16_t ESC = kb::ESCAPE;
const std::uint16_t ENTER = kb::ENTER;
// A key word holds the scan code in the high byte and the character in the low one, 0x78 being
// 'x'. It stands for an ordinary key, to show that ENTER is not special.
const std::uint16_t X = 0x2D78;  // 'x'

// In switched_on_busy the five bytes go as follows: 0x00 at the first look, 0x00 before the
// not-detected dialogue, 0x10 which ends that stage, 0x10 before the busy dialogue, 0x90 which
// ends the wait. The change of stage thus costs a query of its own. That is also why busy_then_off
// needs three 0x10 before its first dialogue; its 0x00 then comes in the busy stage, which has no
// way back to the not-detected texts.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ReadinessDialogue,
    ::testing::Values(
        DialogueCase{"ready_0x90", {0x90}, {}, 1, {}}, DialogueCase{"ready_0xB0", {0xB0}, {}, 1, {}},
        DialogueCase{"busy_0x10", {0x10}, {ESC}, 0, {Shown::busy}},
        DialogueCase{"busy_0x30", {0x30}, {ESC}, 0, {Shown::busy}},
        DialogueCase{"off_0x00", {0x00}, {ESC}, 0, {Shown::not_detected}},
        DialogueCase{"off_0x08", {0x08}, {ESC}, 0, {Shown::not_detected}},
        // Queries: the first look, then one before each dialogue.
        DialogueCase{"switched_on", {0x00, 0x00, 0x90}, {ENTER}, 1, {Shown::not_detected}},
        DialogueCase{
            "switched_on_busy", {0x00, 0x00, 0x10, 0x10, 0x90}, {X, ENTER}, 1, {Shown::not_detected, Shown::busy}},
        DialogueCase{
            "switched_on_busy_then_escape", {0x00, 0x00, 0x30}, {ENTER, ESC}, 0, {Shown::not_detected, Shown::busy}},
        DialogueCase{"off_until_escape",
                     {0x08},
                     {ENTER, X, ESC},
                     0,
                     {Shown::not_detected, Shown::not_detected, Shown::not_detected}},
        DialogueCase{"busy_until_escape",
                     {0x10},
                     {ENTER, X, ENTER, ESC},
                     0,
                     {Shown::busy, Shown::busy, Shown::busy, Shown::busy}},
        // Once busy was shown, a printer that drops out still gets the busy texts.
        DialogueCase{"busy_then_off", {0x10, 0x10, 0x10, 0x00, 0x90}, {ENTER, ENTER}, 1, {Shown::busy, Shown::busy}},
        // Ready by the time it is asked again: no dialogue at all.
        DialogueCase{"ready_on_second_look", {0x00, 0x90}, {}, 1, {}}),
    [](const ::testing::TestParamInfo<DialogueCase>& param_info) { return std::string(param_info.param.what); });

// Unlike the other dialogues, any key gives up here: ENTER does not ask again, since waiting
// cannot make a missing port appear.
TEST_F(DeviceOpening, NoDeviceDialogueTakesAnyKeyAndGivesUp) {
    for (const std::uint16_t key : {ENTER, ESC}) {
        fill_screen_pattern();
        press({key});
        EXPECT_EQ(check_printer_ready(4), 0);
        ASSERT_EQ(script.screens.size(), 1u);
        EXPECT_EQ(screen_differences(script.screens[0], dialogue_screen(Shown::no_device)), "");
    }
}

TEST_F(DeviceOpening, NoDeviceDialogueForANodeThatIsNoPrinter) {
    NotAPrinter other;
    // This port's byte reads ready, yet the user must get the same dialogue as for a port that
    // does not exist.
    use_printer(0, other);
    press({ENTER});
    EXPECT_EQ(check_printer_ready(PORT_LPT1), 0);
    ASSERT_EQ(script.screens.size(), 1u);
    EXPECT_EQ(screen_differences(script.screens[0], dialogue_screen(Shown::no_device)), "");
}

TEST_F(DeviceOpening, ScreenAndDiskFileNeedNoDialogue) {
    printer1.statuses = {0x00};
    fill_screen_pattern();
    // Taken after the fill, so that even a dialogue drawn and then removed without a proper
    // restore would be seen.
    const ScreenModel before = screen_model();
    EXPECT_EQ(check_printer_ready(PORT_SCREEN), 1);
    EXPECT_EQ(check_printer_ready(PORT_DISK_FILE), 1);
    EXPECT_TRUE(script.screens.empty());
    EXPECT_EQ(screen_differences(screen_model(), before), "");
}

// ---- open_port_stream ---------------------------------------------------------------

TEST_F(DeviceOpening, ScreenPortStreamIsTheConsole) {
    EXPECT_EQ(open_port_stream(settings, PORT_SCREEN, "").value, console_stream());
    EXPECT_EQ(printer1.status_queries + printer2.status_queries, 0u);
}

TEST_F(DeviceOpening, UnknownPortHasNoStream) {
    EXPECT_EQ(open_port_stream(settings, 4, "x").value, nullptr);
    EXPECT_EQ(open_port_stream(settings, -1, "x").value, nullptr);
}

// Covers three outcomes: a busy port is never opened, a ready one is opened once, and its
// neighbour is left alone.
TEST_F(DeviceOpening, ParallelPortOpensOnlyWhenReady) {
    printer2.statuses = {0x10};
    EXPECT_EQ(open_port_stream(settings, PORT_LPT2, "").value, nullptr);
    EXPECT_EQ(printer2.opens, 0u);
    printer2.statuses = {0x90};
    opened = open_port_stream(settings, PORT_LPT2, "").value;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(printer2.opens, 1u);
    EXPECT_EQ(printer1.opens, 0u);
    // Being ready is not enough: when the port itself refuses, the caller still gets a null
    // stream.
    printer1.refuse_open = true;
    EXPECT_EQ(open_port_stream(settings, PORT_LPT1, "").value, nullptr);
}

// ---- open_report_device: Screen and parallel printers ------------------------------

TEST_F(DeviceOpening, ScreenPortWithEpsonWritesTheResetToTheConsole) {
    // The driver follows from the port through port_driver_map. Setting current_driver to Plain
    // first proves that the open replaces it.
    settings.port_driver_map[PORT_SCREEN] = DRIVER_EPSON;
    current_driver = &driver_table[DRIVER_PLAIN];
    move_cursor(12, 40);
    ReportStream* s = open(PORT_SCREEN);
    EXPECT_EQ(s, console_stream());
    // The console does not act on the reset: its two characters, 27 and '@', land as plain cells
    // from the cursor position set above.
    EXPECT_EQ(cell_at(12, 40).ch, 27);
    EXPECT_EQ(cell_at(12, 41).ch, '@');
    EXPECT_TRUE(script.screens.empty());
    EXPECT_EQ(printer1.status_queries + printer2.status_queries, 0u);
    expect_selection(PORT_SCREEN, DRIVER_EPSON, console_stream());
}

TEST_F(DeviceOpening, ScreenPortWithScreenDriverWritesNothing) {
    fill_screen_pattern();
    move_cursor(3, 3);
    const ScreenModel before = screen_model();
    EXPECT_EQ(open(PORT_SCREEN), console_stream());
    EXPECT_EQ(screen_differences(screen_model(), before), "");
    expect_selection(PORT_SCREEN, DRIVER_SCREEN, console_stream());
}

// The driver for this port is the one the fixture starts with, so no mapping is set. The reset
// must reach the printer during the open, before the report writes anything.
TEST_F(DeviceOpening, LaserjetOnPrinterOneGetsEscEFirstAndAtOnce) {
    ReportStream* s = open(PORT_LPT1);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, console_stream());
    // Flushed: the printer has it before any page is written.
    EXPECT_EQ(printer1.received, std::string("\x1b\x45"));
    expect_selection(PORT_LPT1, DRIVER_HP_LASERJET, s);
    stream_puts(s, "page\n");
    stream_close(s);
    // Already closed above; left set, the pointer would be closed a second time in TearDown.
    opened = nullptr;
    // The line end is widened on its way to the printer: "\n" arrives as "\r\n".
    EXPECT_EQ(printer1.received, std::string("\x1b\x45page\r\n"));
    EXPECT_EQ(printer2.opens, 0u);
}

TEST_F(DeviceOpening, EpsonOnPrinterTwoGetsEscAt) {
    settings.port_driver_map[PORT_LPT2] = DRIVER_EPSON;
    ReportStream* s = open(PORT_LPT2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(printer2.received, std::string("\x1b@"));
    EXPECT_EQ(printer1.opens, 0u);
    expect_selection(PORT_LPT2, DRIVER_EPSON, s);
}

TEST_F(DeviceOpening, EpsonResetStartsWithTheDriversEscapeCharacter) {
    settings.port_driver_map[PORT_LPT1] = DRIVER_EPSON;
    // Any value other than the usual 0x1B will do: it shows that the reset is built from the table
    // and not from a fixed string.
    driver_table[DRIVER_EPSON].escape_char = 0x1C;
    ASSERT_NE(open(PORT_LPT1), nullptr);
    EXPECT_EQ(printer1.received, std::string("\x1c@"));
}

// The port is told what it will be sent, so that a queue that wants a PDF
// can make one; the title and paper of the run go with it.
TEST_F(DeviceOpening, PrinterIsOpenedForItsDriversLanguage) {
    const Case<std::int16_t, PrinterLanguage> cases[] = {{DRIVER_SCREEN, PrinterLanguage::SCREEN, "screen"},
                                                         {DRIVER_EPSON, PrinterLanguage::ESC_P, "epson"},
                                                         {DRIVER_HP_LASERJET, PrinterLanguage::PCL, "hp"},
                                                         {DRIVER_PLAIN, PrinterLanguage::PLAIN_TEXT, "plain"}};
    settings.report_title = "Clue detective notebook";
    settings.report_paper = "a4";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is changed between opens on the same port, so the driver has to be looked up
        // afresh at each open.
        settings.port_driver_map[PORT_LPT2] = c.in;
        ReportStream* s = open(PORT_LPT2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(printer2.last_request.language, c.want);
        EXPECT_EQ(printer2.last_request.title, "Clue detective notebook");
        EXPECT_EQ(printer2.last_request.paper, "a4");
        stream_close(s);
        opened = nullptr;
    }
}

TEST_F(DeviceOpening, PlainAndScreenDriversOnAPrinterSendNoReset) {
    for (const std::int16_t driver : {DRIVER_PLAIN, DRIVER_SCREEN}) {
        settings.port_driver_map[PORT_LPT1] = driver;
        // Both passes print to the same fake printer, so what it received is cleared each time,
        // while its count of opens runs on to 2.
        printer1.received.clear();
        ReportStream* s = open(PORT_LPT1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(printer1.received, "");
        expect_selection(PORT_LPT1, driver, s);
        stream_close(s);
        opened = nullptr;
    }
    EXPECT_EQ(printer1.opens, 2u);
}

TEST_F(DeviceOpening, PrinterThatComesReadyInTheDialogueIsOpened) {
    // The same bytes as the switched_on_busy row: two dialogues, each left with ENTER, and then
    // the open goes ahead and sends the reset.
    printer1.statuses = {0x00, 0x00, 0x10, 0x10, 0x90};
    ReportStream* s = open(PORT_LPT1, {ENTER, ENTER});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(script.screens.size(), 2u);
    EXPECT_EQ(printer1.received, std::string("\x1b\x45"));
    expect_selection(PORT_LPT1, DRIVER_HP_LASERJET, s);
}

TEST_F(DeviceOpening, EscapeInTheDialogueLeavesTheSelection) {
    printer1.statuses = {0x10};
    mark_selection();
    // ENTER asks the printer again and finds it still busy; ESC then gives up.
    EXPECT_EQ(open(PORT_LPT1, {ENTER, ESC}), nullptr);
    expect_selection_unchanged();
    EXPECT_EQ(printer1.opens, 0u);
    // The dialogue stays up for the caller to redraw.
    EXPECT_EQ(screen_differences(screen_model(), dialogue_screen(Shown::busy)), "");
}

TEST_F(DeviceOpening, EscapeWhenNotDetectedLeavesTheSelection) {
    printer1.statuses = {0x08};
    mark_selection();
    EXPECT_EQ(open(PORT_LPT1, {ESC}), nullptr);
    expect_selection_unchanged();
    EXPECT_EQ(printer1.opens, 0u);
}

TEST_F(DeviceOpening, PrinterThatCannotBeOpenedLeavesTheSelection) {
    // The printer is ready, so no dialogue appears and the failure comes from the open itself. No
    // reset may be sent and the selection must stay.
    printer1.refuse_open = true;
    mark_selection();
    EXPECT_EQ(open(PORT_LPT1), nullptr);
    expect_selection_unchanged();
    EXPECT_TRUE(printer1.received.empty());
}

TEST_F(DeviceOpening, UnknownPortShowsTheNoDeviceDialogue) {
    mark_selection();
    EXPECT_EQ(open(4, {ENTER}), nullptr);
    ASSERT_EQ(script.screens.size(), 1u);
    EXPECT_EQ(screen_differences(script.screens[0], dialogue_screen(Shown::no_device)), "");
    expect_selection_unchanged();
}

// ---- open_report_device: the disk file -------------------------------------------------

std::vector<std::uint16_t> name_keys(const std::string& name) { return keys({typed(name), {kb::ENTER}}); }

TEST_F(DeviceOpening, FileNameWindowAndField) {
    fill_screen_pattern();
    const ScreenModel pattern = screen_model();
    const std::string path = dir.path + "/notes.txt";
    ReportStream* s = open(PORT_DISK_FILE, name_keys(path));
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(script.screens.empty());
    // The screen at the first key request, before a letter has been typed, so the field is still
    // all shade. After the call the live screen no longer has the window.
    const ScreenModel& w = script.screens[0];
    EXPECT_EQ(int{cell_at(4, 5).ch}, int{pattern.cells[4 * SCREEN_COLS + 5].ch});  // restored
    // Corners of a double-line frame in the PC character set: rows 4 to 9, columns 5 to 75, which
    // leaves 69 cells between the side borders.
    EXPECT_EQ(int{w.cells[4 * SCREEN_COLS + 5].ch}, 201);
    EXPECT_EQ(int{w.cells[4 * SCREEN_COLS + 75].ch}, 187);
    EXPECT_EQ(int{w.cells[9 * SCREEN_COLS + 5].ch}, 200);
    EXPECT_EQ(int{w.cells[9 * SCREEN_COLS + 75].ch}, 188);
    EXPECT_EQ(row_text(w, 4, 6, 69), std::string(69, '\xcd'));
    EXPECT_EQ(row_text(w, 5, 5, 71), std::string("\xba").append(69, ' ') + "\xba");
    EXPECT_EQ(row_text(w, 6, 5, 71), std::string("\xba"
                                                 " Name of file to receive printed report")
                                             .append(30, ' ') +
                                         "\xba");
    // The field: 63 shade cells in reverse video from column 7.
    EXPECT_EQ(row_text(w, 7, 5, 71), std::string("\xba ").append(63, '\xb1') + "     \xba");
    // Tests both edges of the field: 63 cells from column 7 end at column 69, so 6 and 70 must
    // keep the normal attribute.
    EXPECT_EQ(attr_at(w, 7, 6), ATTR_NORMAL);
    EXPECT_EQ(attr_at(w, 7, 7), ATTR_REVERSE);
    EXPECT_EQ(attr_at(w, 7, 69), ATTR_REVERSE);
    EXPECT_EQ(attr_at(w, 7, 70), ATTR_NORMAL);
    EXPECT_EQ(w.cursor_row, 7);
    EXPECT_EQ(w.cursor_col, 7);
    // Outside the window nothing changed.
    EXPECT_EQ(row_text(w, 3, 0, 80), row_text(pattern, 3, 0, 80));
    EXPECT_EQ(row_text(w, 10, 0, 80), row_text(pattern, 10, 0, 80));
    EXPECT_EQ(row_text(w, 6, 0, 5), row_text(pattern, 6, 0, 5));
    EXPECT_EQ(row_text(w, 6, 76, 4), row_text(pattern, 6, 76, 4));
    // Closed again: the rows under the window are back (row 0 is the editor's).
    for (int row = 1; row < SCREEN_ROWS; ++row) {
        EXPECT_EQ(row_text(row), row_text(pattern, row)) << "row " << row;
    }
    expect_selection(PORT_DISK_FILE, DRIVER_PLAIN, s);
    // The file is looked for only after this, as it does not have its name until the stream is
    // closed.
    close_opened();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DeviceOpening, EscapeOrEmptyNameOpensNothing) {
    const std::string path = dir.path + "/notes.txt";
    // Three ways out: ESC at once, ENTER on an empty field, and ESC after a full name was typed.
    // The last shows that typed text alone creates nothing.
    const std::vector<std::vector<std::uint16_t>> ways{{ESC}, {ENTER}, keys({typed(path), {ESC}})};
    for (const auto& way : ways) {
        mark_selection();
        printer1.statuses = {0x00};
        EXPECT_EQ(open(PORT_DISK_FILE, way), nullptr);
        EXPECT_EQ(script.next, way.size());  // no dialogue asked for a key
        expect_selection_unchanged();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    }
    EXPECT_EQ(printer1.status_queries + printer2.status_queries, 0u);
}

TEST_F(DeviceOpening, DiskFileIsOpenedWithoutAskingAnyPrinter) {
    printer1.statuses = {0x00};
    printer2.statuses = {0x00};
    const std::string path = dir.path + "/out.prn";
    const auto k = name_keys(path);
    ReportStream* s = open(PORT_DISK_FILE, k);
    ASSERT_NE(s, nullptr);
    // One key request for each key of the name and its ENTER, so no printer dialogue slipped in
    // although both printers answer 0x00.
    EXPECT_EQ(script.screens.size(), k.size());
    EXPECT_EQ(printer1.status_queries + printer2.status_queries, 0u);
    close_opened();
    EXPECT_EQ(read_file(path), "");  // Plain: no reset
}

// The earlier file stays until the new one is whole.
TEST_F(DeviceOpening, ExistingFileIsReplacedWhenTheNewOneIsClosed) {
    const std::string path = dir.path + "/old.txt";
    // The temporary is destroyed at the end of the statement, so the old text is on disk before
    // the open. It is longer than "new", so leftovers would show if the file were overwritten in
    // place.
    std::ofstream(path) << "a much longer report from an earlier run\n";
    ReportStream* s = open(PORT_DISK_FILE, name_keys(path));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_file(path), "a much longer report from an earlier run\n");
    stream_puts(s, "new");
    stream_close(s);
    opened = nullptr;
    EXPECT_EQ(read_file(path), "new");
}

TEST_F(DeviceOpening, EpsonResetOnTheDiskFile) {
    settings.port_driver_map[PORT_DISK_FILE] = DRIVER_EPSON;
    const std::string path = dir.path + "/epson.prn";
    ReportStream* s = open(PORT_DISK_FILE, name_keys(path));
    ASSERT_NE(s, nullptr);
    expect_selection(PORT_DISK_FILE, DRIVER_EPSON, s);
    // Zero is success; the name is in place by then, and the reset is all the file holds.
    EXPECT_EQ(stream_close(s), 0);
    opened = nullptr;
    EXPECT_EQ(read_file(path), std::string("\x1b@"));
}

TEST_F(DeviceOpening, LaserjetResetOnTheDiskFile) {
    settings.port_driver_map[PORT_DISK_FILE] = DRIVER_HP_LASERJET;
    const std::string path = dir.path + "/hp.prn";
    ReportStream* s = open(PORT_DISK_FILE, name_keys(path));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_close(s), 0);
    opened = nullptr;
    EXPECT_EQ(read_file(path), std::string("\x1b\x45"));
}

TEST_F(DeviceOpening, NameIsUsedExactlyAsTyped) {
    // No trimming, no shell: the blanks, the dollar, the tilde and the star stay.
    const std::string name = " $HOME ~ *.txt ";
    const std::string path = dir.path + "/" + name;
    ReportStream* s = open(PORT_DISK_FILE, name_keys(path));
    ASSERT_NE(s, nullptr);
    close_opened();
    std::vector<std::string> entries;
    // Lists the directory instead of testing for the name, so a trimmed or expanded name and any
    // extra file left behind would both be caught.
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{name});
}

TEST_F(DeviceOpening, NameOfSixtyThreeCharactersFitsTheField) {
    std::string path = dir.path + "/";
    // Pads the path to the full field: a directory part of 21 characters with its slash gets 42
    // letters. The subtraction is unsigned, so that part must not be longer than FILE_NAME_LENGTH.
    path += std::string(static_cast<std::size_t>(FILE_NAME_LENGTH) - path.size(), 'n');
    ASSERT_EQ(path.size(), 63u);
    ASSERT_NE(open(PORT_DISK_FILE, name_keys(path)), nullptr);
    close_opened();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DeviceOpening, NamesThatCannotBeOpenedGiveNoStream) {
    std::filesystem::create_directory(dir.path + "/folder");
    // A parent that is missing, a name taken by a directory, and a name that ends in a slash.
    const std::vector<std::string> names{dir.path + "/missing/notes.txt", dir.path + "/folder", dir.path + "/folder/"};
    for (const std::string& name : names) {
        mark_selection();
        EXPECT_EQ(open(PORT_DISK_FILE, name_keys(name)), nullptr) << name;
        expect_selection_unchanged();
    }
    // A failed open leaves nothing behind: the missing parent is not created and the existing
    // folder stays empty.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/missing"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/folder"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path + "/folder"));
}

TEST_F(DeviceOpening, WithoutMemoryForTheWindowTheNameIsStillTaken) {
    fill_screen_pattern();
    // Allocations are made to fail for this one call. The window cannot then save what lies
    // beneath it, but the name must still be asked for and used.
    heap_fail_after(0);
    const std::string path = dir.path + "/bare.txt";
    ReportStream* s = open(PORT_DISK_FILE, name_keys(path));
    // Put back before the first ASSERT, which would leave the test at once and keep allocations
    // failing for whatever runs next.
    heap_fail_after(-1);
    ASSERT_NE(s, nullptr);
    const ScreenModel& w = script.screens[0];
    EXPECT_NE(int{w.cells[4 * SCREEN_COLS + 5].ch}, 201);  // no frame
    // The question stands where it does inside the frame, at row 6 from column 7; just the frame
    // is gone.
    EXPECT_EQ(row_text(w, 6, 7, 38), "Name of file to receive printed report");
    expect_selection(PORT_DISK_FILE, DRIVER_PLAIN, s);
    close_opened();
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace casepad::test

namespace casepad::test {
namespace {

// The machine has as many printers as it is given: each answers for itself,
// and a number beyond them is the absent printer, which never opens.
TEST(MachinePrinters, EachInstalledPrinterAnswersForItselfAndNoneBeyond) {
    // A plain TEST without the fixture, so the printers are installed and removed by hand. The
    // machine is given pointers to this local array.
    std::array<FakePrinter, 3> printers;
    printers[0].statuses = {0x90};
    printers[1].statuses = {0x10};
    printers[2].statuses = {0x30};
    install_machine({.printers = {&printers[0], &printers[1], &printers[2]}});
    const std::vector<Case<int, int>> cases{
        {0, 0x90, "first"}, {1, 0x10, "second"}, {2, 0x30, "third"}, {3, -1, "beyond"}, {-1, -1, "negative"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool there = c.want >= 0;
        EXPECT_EQ(printer_installed(c.in), there);
        // An absent printer reads as status 0, the byte that port_status takes for not detected;
        // -1 in the table just marks such a number.
        EXPECT_EQ(int{printer_status(c.in, 99)}, there ? c.want : 0);
        // At this level the status is not consulted: the second and third printers answer busy
        // bytes and still open, whereas open_port_stream would turn them down.
        ReportStream* stream = printer_open(c.in, {}).value;
        EXPECT_EQ(stream != nullptr, there);
        if (stream != nullptr) stream_close(stream);
    }
    EXPECT_EQ(printers[2].opens, 1u);
    // Takes the printers out of the machine before the array they live in goes out of scope.
    install_machine({});
}

}  // namespace
}  // namespace casepad::test
