// Test seams: a scripted keyboard, fake printers and whole-program runs
// against the screen model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_source.h"
#include "platform/keys.h"
#include "platform/printer_port.h"
#include "platform/screen_model.h"

namespace casepad::test {

// Thrown by the exit handler that tests install in place of ending the process.
struct ProgramExit {
    int status;
};
// Thrown when a program keeps asking for keys long after its script ran out.
struct ScriptOverrun {};

// Key words of a script.  After the last one it answers Escape, so every
// menu and dialogue unwinds; a program that still asks after many Escapes
// is stuck and the run is aborted.
struct ScriptedKeys final : KeySource {
    std::vector<std::uint16_t> keys;
    std::size_t next = 0;
    unsigned extra_escapes = 0;
    // The screen as it stood at each key request, in order.
    std::vector<ScreenModel> screens;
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
    // Fail every write once this many bytes have arrived (negative: never).
    long fail_after_bytes = -1;
    std::string received;
    unsigned opens = 0;
    unsigned closes = 0;
    // Deliveries from the stream (each flush of its buffer is one).
    unsigned writes = 0;
    std::uint8_t status() override;
    std::unique_ptr<StreamSink> open() override;
};

// Program start state, a scripted keyboard, exit by exception, fake printers.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the entry routine on a script; the exit status.
    int run(std::vector<std::uint16_t> script);
    // The screen at the moment the program asked for key number i (0-based).
    const ScreenModel& screen_at(std::size_t i) const;
    ScriptedKeys script;
    FakePrinter printer1;
    FakePrinter printer2;
};

// Row text of a screen (code page 437 bytes), all 80 columns or a part.
std::string row_text(const ScreenModel& screen, int row, int col = 0, int length = SCREEN_COLS);
std::string row_text(int row, int col = 0, int length = SCREEN_COLS);
std::uint8_t attr_at(const ScreenModel& screen, int row, int col);
std::uint8_t attr_at(int row, int col);
// A screen filled with a pattern of characters and attributes, so that
// restores can be checked cell by cell.
void fill_screen_pattern();
std::string read_file(const std::string& path);

// ---- Screens built by hand, temporary folders ------------------------------
// A blank screen as a cleared display has it: spaces in attribute 7, cursor home.
ScreenModel blank_screen();
// Writes the bytes of text into the cells from (row, col) on, in attr.
void put_text(ScreenModel& screen, int row, int col, std::string_view text,
              std::uint8_t attr = ATTR_NORMAL);
// Gives count cells from (row, col) on the attribute attr, keeping their characters.
void put_attr(ScreenModel& screen, int row, int col, int count, std::uint8_t attr);
// The cells (and cursor) in which two screens differ, described for a failure
// message; empty when they agree.  Bells and change counts are not compared.
std::string screen_differences(const ScreenModel& actual, const ScreenModel& expected);

// A fresh empty folder under the test temporary directory, removed with
// everything in it when the object goes.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

}  // namespace casepad::test
