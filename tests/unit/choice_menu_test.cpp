/*
 * Plays scripted keys into choose_from_list and checks both the number it returns and what it
 * drew. The script keeps a copy of the screen at each key request, so screens[i] shows the state
 * before key i is handled, and its size tells how many keys were asked for. The live screen model,
 * compared with a copy taken before the call, shows whether everything under the window came back.
 * The last test needs no keys: it checks the window size that menu_window works out from a list.
 */
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/screen_model.h"
#include "screen/screen.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// The worked window: rows 10 to 20, columns 26 to 54; interior rows 11 to
// 19, columns 27 to 53.
constexpr std::int16_t TOP = 10, LEFT = 26, BOTTOM = 20, RIGHT = 54;
// Element 0 is the title and the items start at 1, so item numbers serve as indexes and the count
// passed along is one less than the array's size.
constexpr std::array<const char*, 5> FOUR{"FOURTEEN CHARS", "Alpha", "Beta", "Gamma", "Delta"};

class ChoiceMenu : public ProgramTest {
protected:
    std::int16_t choose(std::vector<std::uint16_t> k, std::int16_t def = 1, std::span<const char* const> items = FOUR,
                        std::int16_t count = 4) {
        script.keys = std::move(k);
        script.next = 0;
        script.screens.clear();
        return choose_from_list(count, def, TOP, LEFT, BOTTOM, RIGHT, items);
    }
};

// At a key request: the bar on item k's row only, columns 27 to 52.
void expect_bar_on(const ScreenModel& s, int k, int count = 4) {
    for (int item = 1; item <= count; ++item) {
        // The first interior row stays blank, so item 1 is on row 12 and item 4 on row 15.
        const int row = TOP + 1 + item;
        for (int col = LEFT + 1; col <= RIGHT - 2; ++col) {
            // An ASSERT leaves only this helper, not the test that called it.
            ASSERT_EQ(attr_at(s, row, col), item == k ? 112 : 7) << "item " << item << " col " << col;
        }
        ASSERT_EQ(attr_at(s, row, RIGHT - 1), 7) << "the last interior column stays unlit";
        ASSERT_EQ(attr_at(s, row, LEFT), 7);
    }
}

// Row 0 is left out because the number field writes its messages there and blanks it afterwards.
// The cells lie in one array, row after row, hence r * SCREEN_COLS + c.
void expect_same_below_row0(const ScreenModel& before) {
    for (int r = 1; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            ASSERT_EQ(cell_at(r, c).ch, before.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)].ch)
                << r << "," << c;
            ASSERT_EQ(cell_at(r, c).attr, before.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)].attr)
                << r << "," << c;
        }
    }
}

// The title has 14 characters and the interior 27 columns: (27 - 14) / 2 = 6, so it starts at
// column 26 + 6 = 32. Before it stand the corner and five frame cells, after it eight cells and
// the other corner, 29 in all.
TEST_F(ChoiceMenu, WorkedGeometry) {
    fill_screen_pattern();
    move_cursor(2, 2);
    EXPECT_EQ(choose({kb::ENTER}), 1);
    ASSERT_EQ(script.screens.size(), 1u);
    const ScreenModel& s = script.screens[0];
    // Title centred over the 27-column interior, on the top frame row.
    EXPECT_EQ(row_text(s, 10, 26, 29),
              "\xC9\xCD\xCD\xCD\xCD\xCD"
              "FOURTEEN CHARS"
              "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    for (int col = 32; col < 46; ++col) EXPECT_EQ(attr_at(s, 10, col), 7);
    EXPECT_EQ(row_text(s, 11, 27, 27), std::string(27, ' '));
    EXPECT_EQ(row_text(s, 12, 28, 10), "  1  Alpha");
    EXPECT_EQ(row_text(s, 13, 28, 9), "  2  Beta");
    EXPECT_EQ(row_text(s, 14, 28, 10), "  3  Gamma");
    EXPECT_EQ(row_text(s, 15, 28, 10), "  4  Delta");
    EXPECT_EQ(row_text(s, 12, 27, 1), " ");
    EXPECT_EQ(row_text(s, 16, 27, 27), std::string(27, ' '));
    // The label fills columns 28 to 43 and column 44 is blank, which puts the one-digit field at
    // column 45, where the cursor waits.
    EXPECT_EQ(row_text(s, 17, 28, 16), "Number of Choice");
    EXPECT_EQ(row_text(s, 17, 44, 2), " 1");
    EXPECT_EQ(attr_at(s, 17, 45), 112);
    EXPECT_EQ(attr_at(s, 17, 46), 7);  // a one-cell field
    EXPECT_EQ(s.cursor_row, 17);
    EXPECT_EQ(s.cursor_col, 45);
    expect_bar_on(s, 1);
}

TEST_F(ChoiceMenu, BarWrapsAtBothEnds) {
    EXPECT_EQ(choose({kb::DOWN, kb::DOWN, kb::UP, kb::UP, kb::UP, kb::DOWN, kb::UP, kb::ENTER}), 4);
    // The bar as each key is asked for: Up from 1 goes to 4 and Down from 4 goes to 1. The last
    // entry is the item that Enter then takes.
    const int bar[] = {1, 2, 3, 2, 1, 4, 1, 4};
    ASSERT_EQ(script.screens.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        expect_bar_on(script.screens[i], bar[i]);
        EXPECT_EQ(row_text(script.screens[i], 17, 45, 1), std::to_string(bar[i]));
    }
    EXPECT_EQ(choose({kb::DOWN, kb::ENTER}, 4), 1);
}

// In the first call Down moves the bar to 2, but the 3 typed afterwards is what Enter returns.
TEST_F(ChoiceMenu, TypedNumberWinsOverTheBar) {
    EXPECT_EQ(choose(keys({{kb::DOWN}, typed("3"), {kb::ENTER}})), 3);
    EXPECT_EQ(choose(keys({{kb::DOWN, kb::DOWN}, typed("1"), {kb::ENTER}})), 1);
}

// An entry that names no item makes the first Enter do nothing but put the bar's number back in
// the field; the second Enter then takes that number. Down comes first so that the result is 2,
// which can't be mistaken for the default 1.
TEST_F(ChoiceMenu, ZeroEmptyOrTooLargeIsIgnored) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> entry;
    };
    for (const Case& c : {Case{"zero", typed("0")}, Case{"five", typed("5")}, Case{"empty", {kb::CTRL_LEFT}},
                          Case{"nine", typed("9")}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose(keys({{kb::DOWN}, c.entry, {kb::ENTER, kb::ENTER}})), 2);
        // One screen for each of the four keys; the last one was taken after the first Enter had
        // been ignored.
        ASSERT_EQ(script.screens.size(), 4u);
        // After the ignored Enter: the bar where it was, the field showing it again.
        expect_bar_on(script.screens[3], 2);
        EXPECT_EQ(row_text(script.screens[3], 17, 45, 1), "2");
        // A number out of range is dropped silently, unlike a character that is no digit, which
        // rings the bell once.
        EXPECT_EQ(screen_model().bells, 0u);
    }
}

TEST_F(ChoiceMenu, NonDigitIsRefusedByTheField) {
    // The x never enters the field, which still holds 1, so Enter returns 1.
    EXPECT_EQ(choose(keys({typed("x"), {kb::ENTER}})), 1);
    EXPECT_EQ(screen_model().bells, 1u);
    const std::string shown = "  Enter a positive whole number without commas.";
    EXPECT_EQ(row_text(script.screens[1], 0, 0, static_cast<int>(shown.size())), shown);
}

// The title comes first, then n items. Callers build an array of c_str() pointers from the result,
// so the vector must stay alive and unchanged while the menu uses them.
std::vector<std::string> item_texts(int n) {
    std::vector<std::string> out{"TWELVE"};
    for (int i = 1; i <= n; ++i) out.push_back("Item " + std::to_string(i));
    return out;
}

TEST_F(ChoiceMenu, TwoDigitFieldForTwelveItems) {
    const std::vector<std::string> texts = item_texts(12);
    std::vector<const char*> items;
    for (const auto& t : texts) items.push_back(t.c_str());
    // Window rows 3 to 21: interior rows 4 to 20, columns 21 to 59.
    const auto run = [&](std::vector<std::uint16_t> k) {
        script.keys = std::move(k);
        script.next = 0;
        script.screens.clear();
        return choose_from_list(12, 1, 3, 20, 21, 60, items);
    };
    EXPECT_EQ(run(keys({typed("12"), {kb::ENTER}})), 12);
    // Refers into script.screens, which the next run() clears, so all checks on it must come
    // before that.
    const ScreenModel& s = script.screens[0];
    EXPECT_EQ(row_text(s, 5, 21, 12), "   1  Item 1");
    EXPECT_EQ(row_text(s, 16, 21, 13), "  12  Item 12");
    EXPECT_EQ(row_text(s, 18, 22, 16), "Number of Choice");
    // With twelve items the field has two cells, columns 39 and 40; the cell not yet typed in
    // shows as \xB1.
    EXPECT_EQ(row_text(s, 18, 38, 3), " 1\xB1");
    EXPECT_EQ(attr_at(s, 18, 39), 112);
    EXPECT_EQ(attr_at(s, 18, 40), 112);
    EXPECT_EQ(attr_at(s, 18, 41), 7);
    // Screen 2 is the one at Enter, when both digits are in. The 1 typed first replaced the 1
    // shown, or the field would not read 12.
    EXPECT_EQ(row_text(script.screens[2], 18, 39, 2), "12");

    // 13 is above the count: ignored, the bar stays on item 1.
    EXPECT_EQ(run(keys({typed("13"), {kb::ENTER, kb::ENTER}})), 1);
    // Up from item 1 wraps to the last item, 12.
    EXPECT_EQ(run(keys({{kb::UP}, {kb::ENTER}})), 12);
    EXPECT_EQ(run(keys({typed("7"), {kb::ENTER}})), 7);
}

// Twelve items in the worked window, whose nine interior rows hold six:
// the bar scrolls them, a number reaches any, and Escape restores all.
TEST_F(ChoiceMenu, MoreItemsThanTheWindowHoldsScroll) {
    const std::vector<std::string> texts = item_texts(12);
    std::vector<const char*> items;
    for (const auto& t : texts) items.push_back(t.c_str());
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    // Six Downs take the bar from item 1 to item 7, one more than the six rows can show.
    const std::vector<std::uint16_t> downs(6, kb::DOWN);
    EXPECT_EQ(choose(keys({downs, {kb::ESCAPE}}), 1, items, 12), MENU_ESCAPE);
    const ScreenModel& first = script.screens[0];
    EXPECT_EQ(row_text(first, 12, 28, 13), "  1  Item 1  ");
    EXPECT_EQ(row_text(first, 17, 28, 13), "  6  Item 6  ");
    EXPECT_EQ(row_text(first, 18, 27, 27), std::string(27, ' '));
    // The list gives up rows, not the label: items fill rows 12 to 17, row 18 stays blank and the
    // label stands on row 19, the last interior row.
    EXPECT_EQ(row_text(first, 19, 28, 16), "Number of Choice");
    EXPECT_EQ(row_text(first, 12, 54, 1), "\xBA");
    // The right frame tells where more items lie: \x19 beside the last item row when there are
    // some below, \x18 beside the first when there are some above, and the plain \xBA otherwise.
    EXPECT_EQ(row_text(first, 17, 54, 1), "\x19");
    // Down from the last row shown: one row on.
    const ScreenModel& scrolled = script.screens[6];
    EXPECT_EQ(row_text(scrolled, 12, 28, 13), "  2  Item 2  ");
    EXPECT_EQ(row_text(scrolled, 17, 28, 13), "  7  Item 7  ");
    EXPECT_EQ(attr_at(scrolled, 17, 27), 112);
    EXPECT_EQ(attr_at(scrolled, 16, 27), 7);
    EXPECT_EQ(row_text(scrolled, 12, 54, 1), "\x18");
    EXPECT_EQ(row_text(scrolled, 19, 44, 3), " 7\xB1");
    expect_same_below_row0(before);

    EXPECT_EQ(choose(keys({typed("11"), {kb::ENTER}}), 1, items, 12), 11);
    // A default below the rows shown opens with it on the last one.
    EXPECT_EQ(choose({kb::ENTER}, 9, items, 12), 9);
    // Item 9 on the last of six rows means that the list opens at item 4.
    EXPECT_EQ(row_text(script.screens[0], 17, 28, 13), "  9  Item 9  ");
    EXPECT_EQ(attr_at(script.screens[0], 17, 27), 112);
}

// Six items are the most this window takes without scrolling. Up wraps to item 6 on row 17, and
// the frame beside it stays plain, with no mark for more items.
TEST_F(ChoiceMenu, ItemsThatJustFitDoNotScroll) {
    const std::vector<std::string> texts = item_texts(6);
    std::vector<const char*> items;
    for (const auto& t : texts) items.push_back(t.c_str());
    EXPECT_EQ(choose({kb::UP, kb::ENTER}, 1, items, 6), 6);
    EXPECT_EQ(row_text(script.screens[1], 17, 28, 13), "  6  Item 6  ");
    EXPECT_EQ(row_text(script.screens[1], 17, 54, 1), "\xBA");
    EXPECT_EQ(row_text(script.screens[1], 19, 28, 16), "Number of Choice");
}

TEST_F(ChoiceMenu, EscapeRestoresTheScreenUnderTheWindow) {
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    // Moved away from where the menu puts its own cursor, so that finding it at 6, 7 afterwards
    // shows that it was put back.
    move_cursor(6, 7);
    EXPECT_EQ(choose({kb::DOWN, kb::ESCAPE}), MENU_ESCAPE);
    expect_same_below_row0(before);
    // Every edit ends by blanking row 0 up to column 78.
    EXPECT_EQ(row_text(0, 0, 79), std::string(79, ' '));
    EXPECT_EQ(row_text(0, 79, 1), row_text(before, 0, 79, 1));
    EXPECT_EQ(cursor_row(), 6);
    EXPECT_EQ(cursor_col(), 7);
    // The viewport must be the full screen again, rows 0 to 24 and columns 0 to 79, and no window
    // may be left on the stack.
    std::uint16_t t = 0, l = 0, b = 0, r = 0;
    get_viewport(t, l, b, r);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(b, 24);
    EXPECT_EQ(r, 79);
    EXPECT_EQ(window_stack_top(), nullptr);
}

TEST_F(ChoiceMenu, CallersInsertModeComesBack) {
    const std::vector<std::string> texts = item_texts(12);
    std::vector<const char*> items;
    for (const auto& t : texts) items.push_back(t.c_str());
    set_insert_mode(1);
    script.keys = keys({typed("12"), {kb::ENTER}});
    // Overtype inside the menu: 1 then 2 over the shown 1 is 12, not 11.
    EXPECT_EQ(choose_from_list(12, 1, 3, 20, 21, 60, items), 12);
    EXPECT_EQ(insert_mode(), 1);

    EXPECT_EQ(choose({kb::ESCAPE}), MENU_ESCAPE);
    EXPECT_EQ(insert_mode(), 1);

    // The other way round: Insert pressed inside the menu must not change the caller's overtype
    // mode.
    set_insert_mode(0);
    EXPECT_EQ(choose({kb::INSERT, kb::ENTER}), 1);
    EXPECT_EQ(insert_mode(), 0);
}

// Two ways to get no window: a bottom row of 25, one past the last screen row, and an allocation
// that fails. In both the caller must find its cells, cursor and insert mode as they were, and no
// key may have been asked for.
TEST_F(ChoiceMenu, NoWindowGivesMinusTwoAndShowsNothing) {
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    move_cursor(4, 4);
    set_insert_mode(1);
    script.keys = {kb::ENTER};
    EXPECT_EQ(choose_from_list(4, 1, 10, 26, 25, 54, FOUR), MENU_NO_WINDOW);
    // Allocations are made to fail just for the next call and are set back right after it, so that
    // nothing later runs into the failure.
    heap_fail_after(0);
    EXPECT_EQ(choose_from_list(4, 1, TOP, LEFT, BOTTOM, RIGHT, FOUR), MENU_NO_WINDOW);
    heap_fail_after(-1);
    EXPECT_TRUE(script.screens.empty());
    EXPECT_EQ(insert_mode(), 1);
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_col(), 4);
    for (int r = 0; r < SCREEN_ROWS; ++r) EXPECT_EQ(row_text(r), row_text(before, r));
    EXPECT_EQ(window_stack_top(), nullptr);
}

// Thirteen characters give (27 - 13) / 2 = 7, so column 33; one character gives 13, so column 39.
// Both 27 and 28 characters start at column 26, over the corner itself.
TEST_F(ChoiceMenu, TitleOffsets) {
    using Case = Case<const char*, int>;  // a title, and the column it starts at
    // W = 27; offset (W - L) / 2 from the left frame column, 0 when L > W.
    for (const Case c : {Case{"THIRTEEN CHAR", 33}, Case{"X", 39}, Case{"TWENTY-SEVEN CHARACTERS ABC", 26},
                         Case{"TWENTY-EIGHT CHARACTERS ABCD", 26}}) {
        SCOPED_TRACE(c.in);
        const std::array<const char*, 5> items{c.in, "a", "b", "c", "d"};
        EXPECT_EQ(choose({kb::ENTER}, 1, items), 1);
        const std::string title(c.in);
        EXPECT_EQ(row_text(script.screens[0], 10, c.want, static_cast<int>(title.size())), title);
        // A title that starts on the corner has no frame cell to its left to check.
        if (c.want > LEFT) {
            EXPECT_EQ(row_text(script.screens[0], 10, c.want - 1, 1), "\xCD");
        }
    }
}

// The window is 29 columns wide, frame included, so just the first 29 of the 40 characters may
// show; columns 55 to 79 must keep what was there.
TEST_F(ChoiceMenu, TitleWiderThanTheWindowStaysInsideIt) {
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    const std::string title = "A TITLE OF FORTY CHARACTERS, WAY TOO BIG";
    const std::array<const char*, 5> items{title.c_str(), "a", "b", "c", "d"};
    EXPECT_EQ(choose({kb::ESCAPE}, 1, items), MENU_ESCAPE);
    const ScreenModel& s = script.screens[0];
    EXPECT_EQ(row_text(s, 10, 26, 29), title.substr(0, 29));
    EXPECT_EQ(row_text(s, 10, 55, 25), row_text(before, 10, 55, 25));
    expect_same_below_row0(before);
}

// A menu's window follows its list: a row for each item, and wider than its
// least width only where a name needs it, staying centred.
TEST(MenuWindow, FollowsTheCountAndTheLongestName) {
    // `half` is the least distance from the centre, column 40, to either side: 14 gives columns 26
    // and 54. The bottom row is the top plus the number of items plus 5, so four items from row 6
    // end at row 15.
    struct Row {
        const char* name;
        std::vector<const char*> items;
        std::int16_t half;
        MenuWindow expected;
    };
    // clang-format off
    const Row rows[] = {
        {"the port menu", {"DEVICE TO PRINT ON", "Screen", "Parallel Printer 1", "Parallel Printer 2", "Disk File"},
         14, {6, 26, 15, 54}},
        {"the driver menu", {"PRINTER DRIVER", "Screen", "Epson", "HP Laserjet", "Plain"}, 11, {6, 29, 15, 51}},
        {"a fifth driver", {"PRINTER DRIVER", "Screen", "Epson", "HP Laserjet", "Plain", "IBM"}, 11, {6, 29, 16, 51}},
        {"a name that needs room", {"PRINTER DRIVER", "Screen", "A Printer With A Long Name"}, 11, {6, 23, 13, 57}},
    };
    // clang-format on
    for (const Row& row : rows) {
        const MenuWindow w = menu_window(6, row.half, row.items);
        // The fields go into vectors so that a failure prints all four numbers.
        EXPECT_EQ(std::vector<int>({w.top, w.left, w.bottom, w.right}),
                  std::vector<int>({row.expected.top, row.expected.left, row.expected.bottom, row.expected.right}))
            << row.name;
        // Every item's line " N  name" fits inside the frame.
        for (std::size_t i = 1; i < row.items.size(); ++i) {
            // The sum is the column of the name's last character. For the 26-character name a half
            // of 16 would give 24 + 6 + 26 = 56, right on the frame; 17 gives 55, inside the frame
            // at 57.
            EXPECT_LT(w.left + 1 + 5 + static_cast<int>(std::strlen(row.items[i])), w.right) << row.name;
        }
    }
}

}  // namespace
}  // namespace casepad::test
