/*
 * Gives the program a keyboard, two printers and an exit that need no terminal or device. A key
 * source hands out its script and then Escapes, while each stream opened on a printer gets a sink
 * that records into the printer itself, so the results outlast the stream. The machine holds plain
 * pointers to these parts, which must therefore outlive its use. Exits and endless key requests
 * leave a run as exceptions.
 */
#include "support/fakes.h"

#include <algorithm>
#include <cerrno>

#include "devices/devices.h"
#include "platform/keys.h"
#include "platform/report_stream.h"
#include "platform/signals.h"
#include "pdf/pdf_disk_file.h"
#include "pdf/pdf_output.h"
#include "report/report.h"
#include "screen/screen.h"
#include "shell/notebook.h"
#include "web/web_page_file.h"

namespace casepad::test {

namespace {

constexpr unsigned MAX_EXTRA_ESCAPES = 200;

struct FakeSink final : StreamSink {
    explicit FakeSink(FakePrinter& p) : printer(p) {}
    Check write(const std::uint8_t* data, std::size_t n) override {
        ++printer.writes;
        for (std::size_t i = 0; i < n; ++i) {
            // The limit is tested per byte, so a write can be taken in part: with a limit of 10, a
            // first write of 16 bytes leaves 10 received and then fails.
            if (printer.fail_after_bytes >= 0 &&
                printer.bytes_received >= static_cast<std::size_t>(printer.fail_after_bytes)) {
                printer.failed = true;
                return failure();
            }
            if (printer.keep_bytes) printer.received.push_back(static_cast<char>(data[i]));
            ++printer.bytes_received;
        }
        return true;
    }
    Check close() override {
        ++printer.closes;
        if (!printer.fail_close) return true;
        printer.failed = true;
        return failure();
    }
    Check failure() const {
        // What a driver's calls after the failure would leave: never the reason.
        errno = EBADF;
        return {false, Reason{.text = {}, .error = printer.fail_error}};
    }
    FakePrinter& printer;
};

}  // namespace

void throw_program_exit(int status) { throw ProgramExit{status}; }

std::uint16_t ScriptedKeys::next_key() {
    // Kept before the key is chosen, so screens[i] belongs to request i, including requests beyond
    // the script.
    if (keep_screens) screens.push_back(screen_model());
    std::uint16_t key = kb::ESCAPE;
    if (next < keys.size()) {
        key = keys[next++];
    } else if (++extra_escapes > MAX_EXTRA_ESCAPES) {
        // 200 Escapes past the script are answered; the 201st such request throws.
        throw ScriptOverrun{};
    }
    // The hook also sees the Escapes given after the script's end.
    return on_key ? on_key(key) : key;
}

std::uint16_t SignalAt::next_key() {
    if (next == at) {
        pending_signal = signal;
        if (at_key_wait) service_pending_signal();
    }
    return next < keys.size() ? keys[next++] : kb::ESCAPE;
}

std::vector<std::uint16_t> typed(std::string_view text) {
    std::vector<std::uint16_t> out;
    for (const char c : text) out.push_back(kb::for_char(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::uint16_t> keys(std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::uint8_t FakePrinter::status() {
    // Statuses {0x90, 0x10} answer 0x90, 0x10, 0x10 and so on. The list needs at least one entry,
    // as size() - 1 would wrap around on an empty one.
    const std::size_t i = std::min(status_queries, statuses.size() - 1);
    ++status_queries;
    return statuses[i];
}

SinkResult FakePrinter::open(const PrintRequest& request) {
    // A refused opening is not counted and leaves last_request as it was.
    if (refuse_open) return nullptr;
    ++opens;
    last_request = request;
    return std::make_unique<FakeSink>(*this);
}

Machine fake_machine(ScriptedKeys& keys, FakePrinter& printer1, FakePrinter& printer2) {
    Machine machine;
    machine.keys = &keys;
    machine.printers = {&printer1, &printer2};
    machine.exit_handler = throw_program_exit;
    machine.disk_files = open_disk_file;  // disk files are real files
    machine.web_pages = open_web_page_file;
    machine.pdf = pdf_rendition();
    return machine;
}

void reset_program_state() {
    streams_close_all();
    reset_screen_toolkit();
    reset_devices();
    reset_notebook();
    // No notebook folders of the machine's: a test gives its own.
    use_notebook_folders({});
    screen_model_reset();
}

}  // namespace casepad::test
