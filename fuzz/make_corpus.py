#!/usr/bin/env python3
"""Writes the keys fuzzer's starting corpus, fuzz/corpus/: one input per menu
path and dialogue.  Input format: see fuzz/keys_fuzzer.cpp.

    fuzz/make_corpus.py            (re-run after changing a script below)
"""
import pathlib
import struct

ESC, ENTER, BACKSPACE, TAB = 0x011B, 0x1C0D, 0x0E08, 0x0F09
UP, DOWN, LEFT, RIGHT = 0x4800, 0x5000, 0x4B00, 0x4D00
HOME, END, INSERT, DELETE = 0x4700, 0x4F00, 0x5200, 0x5300
CTRL_LEFT, CTRL_RIGHT, F1, F10 = 0x7300, 0x7400, 0x3B00, 0x4400

# PC/AT scan codes of the US layout.
SCAN = {}
for first, plain, shifted in ((0x02, "1234567890-=", "!@#$%^&*()_+"),
                              (0x10, "qwertyuiop[]", "QWERTYUIOP{}"),
                              (0x1E, "asdfghjkl;'`", 'ASDFGHJKL:"~'),
                              (0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?")):
    for i, (a, b) in enumerate(zip(plain, shifted)):
        SCAN[a] = SCAN[b] = first + i
SCAN[" "] = 0x39


def typed(text):
    return [SCAN[c] << 8 | ord(c) for c in text]


def choose(n):
    """Picks item n of the menu on screen by typing its number."""
    return typed(str(n)) + [ENTER]


START = [ENTER]                      # past the title screen
SETUP = choose(4)                    # main menu: Printer Setup


def port(p):                         # setup menu: port p (1 Screen .. 4 Disk File)
    return SETUP + choose(1) + choose(p) + [ESC]


def driver(d):                       # setup menu: driver d of the current port
    return SETUP + choose(2) + choose(d) + [ESC]


def pages(text):
    return choose(3) + [CTRL_LEFT] + typed(text) + [ENTER]


PRINT = choose(1)
READY = [0x90] * 4


def script(keys, p1=READY, p2=READY, faults=0, heap=0):
    header = bytes(p1) + bytes(p2) + bytes([faults, heap])
    return header + b"".join(struct.pack("<H", k) for k in keys)


SCRIPTS = {
    # Title screen
    "title_escape": script([ESC]),
    "title_any_key_then_quit": script(START + [ESC]),
    "title_function_key": script([F1, ESC]),
    "title_arrow_key": script([DOWN, ESC]),
    # Main menu moves
    "main_arrows_wrap": script(START + [UP, UP, DOWN, DOWN, DOWN, DOWN, DOWN, ESC]),
    "main_number_out_of_range": script(START + typed("0") + [ENTER] + typed("9") + [ENTER] + [ESC]),
    "main_letter_complaint": script(START + typed("x") + [BACKSPACE, LEFT, RIGHT, HOME, END, ESC]),
    "main_insert_in_menu": script(START + [INSERT] + typed("2") + [ESC, ESC]),
    # Notebook type
    "type_clue": script(START + choose(2) + choose(1) + [ESC]),
    "type_master_clue_by_arrows": script(START + [DOWN, ENTER, DOWN, ENTER, ESC]),
    "type_escape": script(START + choose(2) + [ESC, ESC]),
    # Notebook files: heap byte 128 (no failure) reads the fuzzer's notebook folder
    "type_notebooks_scroll": script(START + choose(2) + [UP, UP, DOWN] + [DOWN] * 20 + [ENTER] + PRINT
                                    + [ENTER, ESC], heap=128),
    "type_notebooks_hidden_number": script(START + choose(2) + [CTRL_LEFT] + typed("21") + [ENTER] + PRINT
                                           + [ENTER, ESC], heap=128),
    # Page count
    "pages_set": script(START + pages("12") + [ESC]),
    "pages_zero": script(START + pages("0") + [ESC]),
    "pages_empty_enter": script(START + choose(3) + [CTRL_LEFT, ENTER, ESC]),
    "pages_escape": script(START + choose(3) + typed("7") + [ESC, ESC]),
    "pages_too_many_digits": script(START + choose(3) + [CTRL_LEFT] + typed("123456") + [ENTER, ESC]),
    "pages_complaint": script(START + choose(3) + typed("-,a .") + [ENTER, ESC]),
    "pages_edit_keys": script(START + choose(3) + [END] + typed("2") + [HOME, INSERT] + typed("9")
                            + [RIGHT, DELETE, LEFT, BACKSPACE, CTRL_LEFT, CTRL_RIGHT, END, TAB, F10,
                               ENTER, ESC]),
    "pages_insert_kept_across_menus": script(START + choose(3) + [INSERT, ENTER] + choose(2) + [ESC]
                                           + choose(3) + [HOME] + typed("5") + [ENTER, ESC]),
    # Printer setup
    "setup_escape": script(START + SETUP + [ESC, ESC]),
    "setup_each_port": script(START + SETUP + choose(1) + choose(2) + choose(1) + choose(3) + choose(1)
                            + choose(4) + choose(1) + choose(1) + [ESC, ESC]),
    "setup_each_driver": script(START + SETUP + choose(2) + choose(2) + choose(2) + choose(3)
                              + choose(2) + choose(4) + choose(2) + choose(1) + [ESC, ESC]),
    "setup_submenu_escapes": script(START + SETUP + choose(1) + [ESC] + choose(2) + [ESC, ESC, ESC]),
    "setup_arrows": script(START + SETUP + [DOWN, ENTER, UP, UP, ENTER, DOWN, DOWN, ENTER, ESC, ESC]),
    "setup_driver_per_port": script(START + port(2) + driver(2) + port(3) + SETUP + choose(2) + [ESC, ESC, ESC]),
    # Print to the screen
    "screen_one_page": script(START + PRINT + [ENTER, ESC]),
    "screen_pages_stop": script(START + pages("3") + PRINT + [ENTER, ESC, ESC]),
    "screen_pages_all": script(START + pages("2") + PRINT + [DOWN, F1, ESC]),
    "screen_clue": script(START + choose(2) + choose(1) + PRINT + [ENTER, ESC]),
    "screen_zero_pages": script(START + pages("0") + PRINT + [ESC]),
    "screen_epson_driver": script(START + driver(2) + PRINT + [ENTER, ESC]),
    # Print to a disk file, each driver
    "file_plain": script(START + port(4) + PRINT + typed("out.txt") + [ENTER, ESC]),
    "file_epson": script(START + port(4) + driver(2) + pages("2") + PRINT + typed("ep.prn") + [ENTER, ESC]),
    "file_hp": script(START + port(4) + driver(3) + PRINT + typed("hp.prn") + [ENTER, ESC]),
    "file_screen_driver": script(START + port(4) + driver(1) + pages("2") + PRINT + typed("s")
                               + [ENTER, ENTER, ENTER, ESC]),
    "file_clue_zero_pages": script(START + port(4) + choose(2) + choose(1) + pages("0") + PRINT
                                 + typed("z") + [ENTER, ESC]),
    "file_name_escape": script(START + port(4) + PRINT + typed("abc") + [ESC, ESC]),
    "file_name_empty": script(START + port(4) + PRINT + [ENTER, ESC]),
    "file_name_edit_keys": script(START + port(4) + PRINT + typed("a b") + [HOME, INSERT] + typed("x")
                                + [DELETE, END, BACKSPACE, CTRL_LEFT, CTRL_RIGHT] + typed("n.txt")
                                + [ENTER, ESC]),
    "file_name_slashes": script(START + port(4) + PRINT + typed("/tmp/x") + [ENTER, ESC]),
    "file_name_dot": script(START + port(4) + PRINT + typed(".") + [ENTER, ESC]),
    "file_twice_same_name": script(START + port(4) + PRINT + typed("f") + [ENTER] + PRINT + typed("f")
                                 + [ENTER, ESC]),
    # Parallel printers: ready, each driver
    "lpt1_hp": script(START + port(2) + pages("2") + PRINT + [ESC]),
    "lpt1_epson": script(START + port(2) + driver(2) + PRINT + [ESC]),
    "lpt1_plain": script(START + port(2) + driver(4) + PRINT + [ESC]),
    "lpt1_screen_driver": script(START + port(2) + driver(1) + pages("2") + PRINT + [ENTER, ENTER, ESC]),
    "lpt2_hp": script(START + port(3) + PRINT + [ESC]),
    "lpt2_epson_clue": script(START + port(3) + driver(2) + choose(2) + choose(1) + PRINT + [ESC]),
    # Readiness dialogues
    "lpt1_not_detected_escape": script(START + port(2) + PRINT + [ESC, ESC], p1=[0x00] * 4),
    "lpt1_not_detected_then_ready": script(START + port(2) + PRINT + [ENTER, ESC], p1=[0x08, 0x08, 0x90, 0x90]),
    "lpt1_busy_escape": script(START + port(2) + PRINT + [ENTER, ESC, ESC], p1=[0x10] * 4),
    "lpt1_out_of_paper_then_ready": script(START + port(2) + PRINT + [ENTER, ESC], p1=[0x30, 0x30, 0xB0, 0x90]),
    "lpt1_off_busy_ready": script(START + port(2) + PRINT + [ENTER, ENTER, ESC], p1=[0x00, 0x00, 0x10, 0x90]),
    "lpt1_ready_then_off_at_open": script(START + port(2) + PRINT + [ESC], p1=[0x90, 0x00, 0x00, 0x00]),
    "lpt2_not_detected_then_busy": script(START + port(3) + PRINT + [ENTER, ENTER, ESC, ESC],
                                        p2=[0x00, 0x10, 0x10, 0x10]),
    # Printer faults
    "lpt1_fails_mid_run": script(START + port(2) + pages("5") + PRINT + [ESC], faults=0x04),
    "lpt1_fails_at_once": script(START + port(2) + PRINT + [ESC], faults=0x01),
    "lpt1_epson_fails_at_once": script(START + port(2) + driver(2) + PRINT + [ESC], faults=0x01),
    "lpt1_close_fails": script(START + port(2) + PRINT + [ESC], faults=0x0E),
    "lpt1_cannot_open": script(START + port(2) + PRINT + [ESC], faults=0x0F),
    "lpt1_no_print_device": script(START + port(2) + PRINT + [ENTER, ESC], faults=0x0D),
    "lpt2_no_print_device": script(START + port(3) + PRINT + [ESC, ESC], faults=0xD0),
    "lpt2_fails_mid_run_plain": script(START + port(3) + driver(4) + pages("4") + PRINT + [ESC], faults=0x50),
    "lpt1_fails_then_prints_again": script(START + port(2) + pages("3") + PRINT + PRINT + [ESC], faults=0x03),
    # Memory for windows running out
    "heap_main_menu_fails": script(START + [ESC], heap=1),
    "heap_second_menu_fails": script(START + choose(2) + [ESC], heap=3),
    "heap_file_window_fails": script(START + port(4) + PRINT + typed("h") + [ENTER, ESC], heap=11),
    "heap_setup_submenu_fails": script(START + SETUP + choose(1) + [ESC], heap=5),
}


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus"
    folder.mkdir(exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for name, data in SCRIPTS.items():
        (folder / name).write_bytes(data)
    print(f"{len(SCRIPTS)} key scripts in {folder}")


if __name__ == "__main__":
    main()
