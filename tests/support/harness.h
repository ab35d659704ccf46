// Whole-program runs against the screen model on the fake machine
// (support/fakes.h), and what tests read from screens and files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/screen_model.h"
#include "shell/command_line.h"
#include "support/fakes.h"

namespace casepad::test {

// Program start state, a scripted keyboard, exit by exception, fake printers.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the entry routine on a script; the exit status.
    int run(std::vector<std::uint16_t> script);
    // The screen at the moment the program asked for key number i (0-based).
    const ScreenModel& screen_at(std::size_t i) const;
    // Puts one part of the machine in place of its fake, the others staying.
    void use_keys(KeySource& keys);
    void use_printer(int printer, PrinterPort& port);
    // The program's own exit, which ends the process (death tests).
    void use_process_exit();
    // Runs the program on `keys` in a child process, which must end with
    // `status`: the signal the keys bring ends it.
    void run_until_signal(KeySource& keys, int status);
    ScriptedKeys script;
    // What the entry routine runs on: a start's settings, which the menus change.
    Settings settings;
    // The report state that the tests' own page calls use (a run makes its own).
    ReportState report;
    FakePrinter printer1;
    FakePrinter printer2;
    Machine machine;
};

// The command line run in-process as app/main.cpp runs it: its words
// parsed, the parts its run takes added to `machine` and installed, the run;
// then `machine` is installed again as it was.  The exit status.
int run_command(Machine machine, std::vector<std::string> words, const CommandIo& io);

// A command line's exit status and what it wrote on its standard output and
// standard error.
struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};
// run_command with standard output and error kept in memory; "--output -"
// writes to output_fd.
CommandRun run_command_kept(const Machine& machine, std::vector<std::string> words, int output_fd = -1,
                            bool progress = false);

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
void put_text(ScreenModel& screen, int row, int col, std::string_view text, std::uint8_t attr = ATTR_NORMAL);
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
