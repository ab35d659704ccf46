// The fakes of the machine's parts, shared by the tests, the benchmarks and
// the fuzzer: a scripted keyboard, printers that answer scripted status bytes
// and keep or count what they are sent, and program state put back to start.
// No test framework here, so that the fuzzer can link it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_source.h"
#include "platform/machine.h"
#include "platform/printer_port.h"
#include "platform/screen_model.h"

namespace casepad::test {

// Thrown by the exit handler that the fakes install in place of ending the process.
struct ProgramExit {
    int status;
};
[[noreturn]] void throw_program_exit(int status);

// Thrown when a program keeps asking for keys long after its script ran out.
struct ScriptOverrun {};

// Key words of a script.  After the last one it answers Escape, so every
// menu and dialogue unwinds; a program that still asks after many Escapes
// is stuck and the run is aborted (ScriptOverrun).
struct ScriptedKeys final : KeySource {
    std::vector<std::uint16_t> keys;
    std::size_t next = 0;
    unsigned extra_escapes = 0;
    // The screen as it stood at each key request, in order (when kept).
    bool keep_screens = true;
    std::vector<ScreenModel> screens;
    // Sees each key word before it is handed out, and may change it.
    std::function<std::uint16_t(std::uint16_t)> on_key;
    std::uint16_t next_key() override;
};

// Keys as scripted (Escape after the last); at key request `at` the signal
// arrives.  With `at_key_wait` the program acts on it there, as the
// terminal's key wait does; otherwise the key is still handed out and the
// signal waits for the next write to a device.
struct SignalAt final : KeySource {
    std::vector<std::uint16_t> keys;
    std::size_t at = 0;
    int signal = 0;
    bool at_key_wait = false;
    std::size_t next = 0;
    std::uint16_t next_key() override;
};

// Key words that type the characters of text.
std::vector<std::uint16_t> typed(std::string_view text);
// Concatenates key lists: keys({kb::DOWN}, typed("12"), {kb::ENTER}).
std::vector<std::uint16_t> keys(std::initializer_list<std::vector<std::uint16_t>> parts);

// A printer that answers scripted status bytes (the last one repeats) and
// keeps what it is sent.
struct FakePrinter final : PrinterPort {
    std::vector<std::uint8_t> statuses{0x90};
    std::size_t status_queries = 0;
    bool refuse_open = false;
    bool print_device = true;
    bool fail_close = false;
    // Fail every write once this many bytes have arrived (negative: never).
    long fail_after_bytes = -1;
    // The error number a failed write or close gives as its own (0: none);
    // errno is then left at another's, as a library's later calls would.
    int fail_error = 0;
    // Keep the bytes in received, or only count them.
    bool keep_bytes = true;
    std::string received;
    std::size_t bytes_received = 0;
    bool failed = false;  // a write or the close has failed
    unsigned opens = 0;
    PrintRequest last_request{};  // what the last opening asked for
    unsigned closes = 0;
    // Deliveries from the stream (each flush of its buffer is one).
    unsigned writes = 0;
    std::uint8_t status() override;
    SinkResult open(const PrintRequest& request) override;
    bool is_print_device() override { return print_device; }
};

// The machine of the tests: the scripted keys, the two fake printers, no
// display, and an exit that throws ProgramExit.
Machine fake_machine(ScriptedKeys& keys, FakePrinter& printer1, FakePrinter& printer2);

// Every subsystem back to program start, the open streams closed.
void reset_program_state();

}  // namespace casepad::test
