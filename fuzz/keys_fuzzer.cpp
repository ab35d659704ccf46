// Runs the whole program on arbitrary key words and printer answers, and
// after every key checks what must always hold.
//
// Input: a header, then key words (two bytes each, low byte first: the
// ASCII byte, then the scan code), at most MAX_KEYS of them.
//   bytes 0-3  status bytes that Parallel Printer 1 answers, in turn; the last repeats
//   bytes 4-7  the same for Parallel Printer 2
//   byte 8     printer faults, low nibble printer 1, high nibble printer 2:
//              0 none, 1-12 every write fails once (n-1)*1024 bytes have
//              arrived, 13 the port leads to no print device, 14 the close
//              fails, 15 the device cannot be opened
//   byte 9     heap: 1-127 the first n-1 allocations succeed and all later
//              ones fail; 0 and 128-255 never fail, and with 128-255 the
//              run has its notebook folder (below)
// When the keys run out every further request answers Escape, so every
// screen must unwind; a program still asking after many Escapes is stuck.
// So that one input cannot run for minutes, the keys are also taken to have
// run out once the input's runs have written OUTPUT_BUDGET bytes; and while
// the Screen port has a printer driver (its pages then scroll by with no
// pause, so no key request comes to stop them), the page count is held at
// SCREEN_RUN_PAGES at most when the main menu asks for a key.
//
// Disk files go to a private folder that is the working directory.  Typed
// names are used as they stand, so in the file-name field a '/' is turned
// into '_': every name then stays inside that folder.
//
// The notebook folder of those runs holds NOTEBOOK_GAMES games, more than the
// notebook type menu's window holds, so that it scrolls, and one file that
// is refused, so that the first main menu shows its line.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "devices/devices.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/screen_model.h"
#include "screen/screen.h"
#include "shell/notebook.h"
#include "support/fakes.h"

namespace {

using namespace casepad;
using namespace casepad::test;

constexpr std::size_t HEADER_SIZE = 10;
constexpr std::size_t MAX_KEYS = 4096;
constexpr std::size_t OUTPUT_BUDGET = 48u << 20;  // about 1.4 runs of 9,999 pages
constexpr std::int16_t SCREEN_RUN_PAGES = 20;
constexpr std::uint8_t FAULT_LAST_WRITE = 12;
constexpr std::uint8_t FAULT_NO_PRINTER = 13;
constexpr std::uint8_t FAULT_CLOSE = 14;
constexpr std::uint8_t FAULT_NO_OPEN = 15;

std::string temp_dir;
std::string notebook_dir;
unsigned key_number = 0;
// The settings the program runs on, which the checks read between keys.
Settings settings;
constexpr int NOTEBOOK_GAMES = 22;

std::string text_at(int row, int col, int length) {
    std::string out;
    for (int c = col; c < col + length && c < SCREEN_COLS; ++c) out.push_back(static_cast<char>(cell_at(row, c).ch));
    return out;
}

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "\n*** keys_fuzzer: %s (at key request %u)\n", what, key_number);
    std::fprintf(stderr, "window stack top %p bottom %p, insert_mode %d, port %d\n",
                 static_cast<const void*>(window_stack_top()), static_cast<const void*>(window_stack_bottom()),
                 int{insert_mode()}, int{settings.current_port});
    for (int r = 0; r < SCREEN_ROWS; ++r) std::fprintf(stderr, "|%s|\n", text_at(r, 0, SCREEN_COLS).c_str());
    std::abort();
}

// ---- Fake printers --------------------------------------------------------

// A printer's fault code of the header as the fake printer's settings.
void set_up_printer(FakePrinter& printer, const std::uint8_t* status_bytes, std::uint8_t fault) {
    printer = FakePrinter{};
    printer.statuses.assign(status_bytes, status_bytes + 4);
    printer.keep_bytes = false;  // a run may write megabytes; they are counted only
    if (fault >= 1 && fault <= FAULT_LAST_WRITE) printer.fail_after_bytes = static_cast<long>(fault - 1) * 1024;
    printer.print_device = fault != FAULT_NO_PRINTER;
    printer.fail_close = fault == FAULT_CLOSE;
    printer.refuse_open = fault == FAULT_NO_OPEN;
}

std::array<FakePrinter, 2> printers;

// ---- What the screen shows ------------------------------------------------

bool is_main_menu_window(const SavedWindow* w) {
    return w != nullptr && w->top == 10 && w->left == 26 && w->bottom == 20 && w->right == 54 &&
           text_at(10, 33, 13) == "PRINT CASEPAD";
}

// Every choice menu has its number entry inside its window.
bool is_menu_window(const SavedWindow* w) {
    if (w == nullptr) return false;
    for (int r = w->top + 1; r < w->bottom; ++r) {
        if (text_at(r, w->left + 2, 16) == "Number of Choice") return true;
    }
    return false;
}

bool in_page_count_field() {
    return window_stack_top() == nullptr && screen_model().cursor_row == 22 &&
           text_at(22, 2, 25) == "How many pages to print? ";
}

// With or without its window (the window may have failed for lack of memory).
bool in_file_name_field() {
    return screen_model().cursor_row == 7 && text_at(6, 7, 38) == "Name of file to receive printed report";
}

// Descriptors still open on a file in the private folder.
bool disk_file_open() {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) return false;
    bool found = false;
    while (const dirent* e = ::readdir(fds)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::string_view(target).starts_with(temp_dir + "/")) found = true;
    }
    ::closedir(fds);
    return found;
}

// Removes the disk files written so far; their bytes in all.
std::size_t empty_temp_dir() {
    DIR* dir = ::opendir(temp_dir.c_str());
    if (dir == nullptr) return 0;
    std::size_t bytes = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string path = temp_dir + "/" + e->d_name;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) bytes += static_cast<std::size_t>(st.st_size);
        ::unlink(path.c_str());
    }
    ::closedir(dir);
    return bytes;
}

// ---- The checks -----------------------------------------------------------

struct Observer {
    std::int16_t insert_outside = 0;  // insert_mode outside every menu
    unsigned opens_seen = 0;          // printer opens up to the last main menu
    std::size_t file_bytes = 0;       // written to disk files by earlier runs

    void check_windows() const {
        if ((window_stack_top() == nullptr) != (window_stack_bottom() == nullptr)) finding("stack ends disagree");
        Viewport expected{0, SCREEN_ROWS - 1, 0, SCREEN_COLS - 1};
        int depth = 0;
        const SavedWindow* older = nullptr;
        for (const SavedWindow* w = window_stack_bottom(); w != nullptr; w = w->newer) {
            if (++depth > 8) finding("window chain does not end");
            if (w->older != older) finding("window chain links disagree");
            if (w->top < 0 || w->left < 0 || w->bottom >= SCREEN_ROWS || w->right >= SCREEN_COLS ||
                w->bottom < w->top || w->right < w->left) {
                finding("window rectangle off the screen");
            }
            // Each window must have opened over the one below it.
            if (w->prev_top != expected.top || w->prev_bottom != expected.bottom || w->prev_left != expected.left ||
                w->prev_right != expected.right) {
                finding("window saved a viewport other than the one below it");
            }
            expected = Viewport{static_cast<std::uint16_t>(w->top + 1), static_cast<std::uint16_t>(w->bottom - 1),
                                static_cast<std::uint16_t>(w->left + 1), static_cast<std::uint16_t>(w->right - 1)};
            older = w;
        }
        if (older != window_stack_top()) finding("newest window is not the stack top");
        // No dialogue of the program opens inside another: one left open is a leak.
        if (depth > 1) finding("a window is still open under the current one");
        Viewport now{};
        get_viewport(now.top, now.left, now.bottom, now.right);
        if (now.top != expected.top || now.bottom != expected.bottom || now.left != expected.left ||
            now.right != expected.right) {
            finding("viewport is not the newest window's interior (or the whole screen)");
        }
    }

    static void check_settings() {
        if (settings.notebook_type < 1 || static_cast<std::size_t>(settings.notebook_type) > games().size())
            finding("notebook_type out of range");
        if (settings.page_count < 0 || settings.page_count > 9999) finding("page_count out of range");
        if (settings.current_port < 0 || settings.current_port >= PORT_COUNT) finding("current_port out of range");
        for (const std::int16_t d : settings.port_driver_map) {
            if (d < 0 || d >= DRIVER_COUNT) finding("port_driver_map entry out of range");
        }
        if (current_driver < driver_table.data() || current_driver >= driver_table.data() + DRIVER_COUNT) {
            finding("current_driver outside the driver table");
        }
        if (insert_mode() != 0 && insert_mode() != 1) finding("insert_mode neither 0 nor 1");
    }

    // A run that ended: nothing of it may still be open, and a failure shows.
    void check_main_menu() {
        const SavedWindow* w = window_stack_top();
        if (w->older != nullptr || w->prev_top != 0 || w->prev_left != 0 || w->prev_bottom != SCREEN_ROWS - 1 ||
            w->prev_right != SCREEN_COLS - 1) {
            finding("main menu drawn with a window open or a narrowed viewport");
        }
        if (disk_file_open()) finding("disk file still open on the main menu");
        for (const FakePrinter& p : printers) {
            if (p.opens != p.closes) finding("printer stream still open on the main menu");
        }
        const unsigned opens = printers[0].opens + printers[1].opens;
        if (opens != opens_seen) {
            // The first request of the pass: the row-0 bar still shows the message.
            const bool message = text_at(0, 1, 78).find_first_not_of(' ') != std::string::npos;
            const bool failed = printers[0].failed || printers[1].failed;
            if (failed && !message) finding("printer failed but the main menu shows no message");
            if (!failed && message) finding("printer run succeeded but the main menu shows a message");
            printers[0].failed = printers[1].failed = false;
            opens_seen = opens;
        }
        // Every file is closed now.
        file_bytes += empty_temp_dir();
        if (settings.current_port == PORT_SCREEN && settings.port_driver_map[PORT_SCREEN] != DRIVER_SCREEN &&
            settings.page_count > SCREEN_RUN_PAGES) {
            settings.page_count = SCREEN_RUN_PAGES;
        }
    }

    bool over_budget() const {
        return file_bytes + printers[0].bytes_received + printers[1].bytes_received > OUTPUT_BUDGET;
    }

    // Called at every key request, before the key is handed out.
    std::uint16_t observe(std::uint16_t key) {
        ++key_number;
        check_windows();
        check_settings();
        if (is_main_menu_window(window_stack_top())) check_main_menu();

        const bool menu = is_menu_window(window_stack_top());
        if (!menu && insert_mode() != insert_outside) finding("insert_mode changed by a menu");

        const bool file_name = in_file_name_field();
        if (file_name && kb::character(key) == '/') key = kb::for_char('_');
        if (!menu && (file_name || in_page_count_field()) && kb::character(key) == 0 &&
            kb::scan_code(key) == kb::scan_code(kb::INSERT)) {
            insert_outside = static_cast<std::int16_t>(insert_outside ^ 1);
        }
        return key;
    }
};

void check_end(int status) {
    if (status != 0) finding("program ended with a status other than 0");
    if (window_stack_top() != nullptr || window_stack_bottom() != nullptr) finding("window open at the end");
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const Cell& cell = cell_at(r, c);
            if (cell.ch != ' ' || cell.attr != ATTR_NORMAL) finding("screen not cleared at the end");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/casepad_fuzz_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::perror("keys_fuzzer: private folder");
        std::abort();
    }
    char resolved[4096];
    temp_dir = ::getcwd(resolved, sizeof resolved) ? resolved : pattern;
    notebook_dir = temp_dir + "_notebooks";
    if (::mkdir(notebook_dir.c_str(), 0700) != 0) {
        std::perror("keys_fuzzer: notebook folder");
        std::abort();
    }
    for (int i = 0; i <= NOTEBOOK_GAMES; ++i) {
        const std::string path = notebook_dir + "/game" + std::to_string(i) + ".notebook";
        std::string text =
            i == NOTEBOOK_GAMES ? std::string("Refused\n[Suspects]\n") : "Game " + std::to_string(i) + "\n";
        text += "[Suspects]\nAnn\n[Rooms]\nAttic\n[Weapons]\nAxe\n";
        if (std::FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
    }
    std::atexit([] {
        empty_temp_dir();
        ::rmdir(temp_dir.c_str());
        for (int i = 0; i <= NOTEBOOK_GAMES; ++i) {
            ::unlink((notebook_dir + "/game" + std::to_string(i) + ".notebook").c_str());
        }
        ::rmdir(notebook_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HEADER_SIZE) return 0;
    ScriptedKeys keys;
    const std::size_t count = std::min((size - HEADER_SIZE) / 2, MAX_KEYS);
    const std::uint8_t* words = data + HEADER_SIZE;
    for (std::size_t i = 0; i < count; ++i) {
        keys.keys.push_back(static_cast<std::uint16_t>(words[2 * i] | words[2 * i + 1] << 8));
    }
    keys.keep_screens = false;
    Observer observer;
    keys.on_key = [&keys, &observer](std::uint16_t key) {
        if (observer.over_budget()) {
            keys.next = keys.keys.size();
            key = kb::ESCAPE;
        }
        return observer.observe(key);
    };
    key_number = 0;

    reset_program_state();
    settings = Settings{};
    // Reading the files is the slowest part of a short run: only some runs do.
    if (data[9] >= 128) use_notebook_folders({notebook_dir});
    set_up_printer(printers[0], data, data[8] & 0x0F);
    set_up_printer(printers[1], data + 4, data[8] >> 4);
    install_machine(fake_machine(keys, printers[0], printers[1]));
    if (data[9] >= 1 && data[9] <= 127) heap_fail_after(data[9] - 1);

    int status = 0;
    try {
        status = casepad_main(settings);
    } catch (const ProgramExit& e) {
        status = e.status;
    } catch (const ScriptOverrun&) {
        finding("program still asks for keys after many Escapes");
    }
    check_end(status);

    heap_fail_after(-1);
    reset_program_state();
    install_machine({});
    empty_temp_dir();
    return 0;
}
