/*
 * Runs the line editor with scripted keys and checks the text, the answer, the bells and what is
 * on the screen. A test puts its keys into script, places the cursor one column left of the field
 * and calls edit_number or edit_field, which takes the keys one by one. The script counts the keys
 * taken and keeps a picture of the screen for each key asked for, so a test can look into the
 * middle of an edit as well as at its end. Two tables hold the plain cases, and single tests cover
 * what needs several pictures or several edits.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen_model.h"
#include "screen/screen.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// Every field of these tests starts at row 5, column 10: the caller leaves
// the cursor one column to the left and the editor writes a blank there.
constexpr int FIELD_ROW = 5;
constexpr int FIELD_COL = 10;
// Stands in row 0 before an edit, so that a case without a complaint can show that the row was
// left alone until the end.
constexpr const char* STATUS = "Status line";

// Each message begins with a blank of its own, and the editor puts another in front of it, so the
// words start in column 2 of row 0.
const std::string MSG_WHOLE = " Enter a positive whole number without commas.";
const std::string MSG_ONE_POINT = " Only one decimal point in a number.";
const std::string MSG_DECIMAL = " Enter a positive number without commas.";

// One edit from start to end: what it begins with, the keys it gets and what must be seen
// afterwards. The text, the answer and insert_after are checked once it is over, while pos and
// message belong to the moment before the last key.
struct EditCase {
    const char* name;
    const char* initial;
    // Both the longest text allowed and the number of cells drawn. A longer initial text is cut to
    // it.
    std::int16_t width;
    // The cases use 0 for any text, 1 for a whole number and 2 for a decimal one; 7 stands for a
    // type the editor does not know, which takes anything.
    std::int16_t input_type;
    std::int16_t insert_before;
    std::vector<std::uint16_t> keys;  // the last one ends the edit
    const char* text;                 // the buffer afterwards
    // The length of the text, or -1 after Escape, even though the typed text then stays in the
    // buffer.
    std::int16_t result;              // edit_number's answer
    std::int16_t pos;                 // cursor column - FIELD_COL when the last key was asked for
    unsigned bells;
    // Points at one of the strings above, which live as long as the program, so the cases can be
    // copied freely.
    const std::string* message;  // row 0 when the last key was asked for; nullptr: the status line
    std::int16_t insert_after;
};

// GoogleTest finds this by its name and uses it in failure messages, which would otherwise show
// the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditNumber : public ProgramTest, public ::testing::WithParamInterface<EditCase> {};

// Pads the text with the shade character, 177 or 0xB1: "12" in a field of 4 becomes "12" and two
// shades. A text longer than the width would be cut.
std::string field_view(const std::string& text, int width) {
    std::string out = text;
    out.resize(static_cast<std::size_t>(width), static_cast<char>(177));
    return out;
}

TEST_P(EditNumber, KeysGiveTextLengthPositionAndResult) {
    const EditCase& c = GetParam();
    // With a pattern on the screen, a cell the editor forgot to draw does not pass for a blank.
    fill_screen_pattern();
    show_message_line(0, STATUS, 112, 112);
    // Insert mode lives outside the edit and outlasts it, so each case sets its own instead of
    // taking over what was left before.
    set_insert_mode(c.insert_before);
    script.keys = c.keys;
    // Has room for the longest initial text with its end, whatever the width; the editor cuts it
    // only later.
    std::vector<char> buffer(128, '\0');
    std::strcpy(buffer.data(), c.initial);
    move_cursor(FIELD_ROW, FIELD_COL - 1);

    const std::int16_t result = edit_number(buffer.data(), c.width, c.input_type);

    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(buffer.data(), c.text);
    // Too few keys taken means that the edit ended early, and ENTER or Escape as the last key must
    // be the one that ends it.
    EXPECT_EQ(script.next, c.keys.size()) << "the edit ended early or late";
    ASSERT_EQ(script.screens.size(), c.keys.size());
    // The picture was taken when the last key was asked for, before it took effect. Cursor and
    // complaint must be read from it, because the end of the edit moves the one and wipes the
    // other.
    const ScreenModel& last = script.screens.back();
    EXPECT_EQ(last.cursor_row, FIELD_ROW);
    EXPECT_EQ(last.cursor_col, FIELD_COL + c.pos);
    EXPECT_EQ(screen_model().bells, c.bells);
    EXPECT_EQ(insert_mode(), c.insert_after);

    // Either the complaint or the untouched status line. The colour tells them apart as well: 7
    // for a complaint, 112 for the status line.
    const std::string expected_row0 = c.message != nullptr ? " " + *c.message : std::string(" ") + STATUS;
    EXPECT_EQ(row_text(last, 0, 0, static_cast<int>(expected_row0.size())), expected_row0);
    EXPECT_EQ(attr_at(last, 0, 1), c.message != nullptr ? 7 : 112);

    // The field stays on the screen as last drawn: text, then shade.
    EXPECT_EQ(row_text(FIELD_ROW, FIELD_COL, c.width), field_view(c.text, c.width));
    for (int col = FIELD_COL; col < FIELD_COL + c.width; ++col) EXPECT_EQ(attr_at(FIELD_ROW, col), 112);
    // The end of every edit: a line end, then row 0 blanked in normal video.
    EXPECT_EQ(cursor_row(), FIELD_ROW + 1);
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_EQ(row_text(0, 0, 79), std::string(79, ' '));
    for (int col = 0; col < 79; ++col) EXPECT_EQ(attr_at(0, col), 7);
}

// Kept as a list because keys() joins lists: the table puts it behind the typed characters.
const std::vector<std::uint16_t> ENTER{kb::ENTER};

// Some cases traced: in FullFieldInsertBeepsEverywhere the cursor is at 0, at 2 after End and at 1
// after Left, and each digit typed there is refused, hence three bells.
// FullFieldOvertypeInsideThenBeepAtEnd replaces 1 and 2 with 9 and 8, and only the 7 finds no
// place. CtrlRightBringsBackTheCutText turns "123" into "923" and back into "123": what comes back
// is the text after cutting to the width, not the five characters passed in.
INSTANTIATE_TEST_SUITE_P(
    Table, EditNumber,
    ::testing::Values(
        EditCase{"CutToWidth", "123", 2, 0, 0, ENTER, "12", 2, 0, 0, nullptr, 0},
        EditCase{"WidthOneOvertypeThenFull", "1", 1, 1, 0, keys({typed("34"), ENTER}), "3", 1, 1, 1, nullptr, 0},
        EditCase{"InsertShiftsRight", "12", 4, 1, 1, keys({typed("9"), ENTER}), "912", 3, 1, 0, nullptr, 1},
        EditCase{"InsertKeyTurnsInsertOn", "12", 4, 1, 0, keys({{kb::INSERT}, typed("9"), ENTER}), "912", 3, 1, 0,
                 nullptr, 1},
        EditCase{"InsertKeyTurnsInsertOff", "12", 4, 1, 1, keys({{kb::INSERT}, typed("9"), ENTER}), "92", 2, 1, 0,
                 nullptr, 0},
        EditCase{"FullFieldInsertBeepsEverywhere", "12", 2, 1, 1,
                 keys({typed("5"), {kb::END}, typed("6"), {kb::LEFT}, typed("7"), ENTER}), "12", 2, 1, 3, nullptr, 1},
        EditCase{"FullFieldOvertypeInsideThenBeepAtEnd", "12", 2, 1, 0, keys({typed("987"), ENTER}), "98", 2, 2, 1,
                 nullptr, 0},
        EditCase{"InsertAtEndAppends", "12", 4, 1, 1, keys({{kb::END}, typed("3"), ENTER}), "123", 3, 3, 0, nullptr, 1},
        EditCase{"WholeNumberRefusesMinusCommaBlank", "12", 4, 1, 0, keys({typed("-, "), ENTER}), "12", 2, 0, 3,
                 &MSG_WHOLE, 0},
        EditCase{"WholeNumberRefusesPoint", "", 4, 1, 0, keys({typed("1.5"), ENTER}), "15", 2, 2, 1, &MSG_WHOLE, 0},
        EditCase{"DecimalRefusesSecondPoint", "1.5", 5, 2, 0, keys({{kb::END}, typed("."), ENTER}), "1.5", 3, 3, 1,
                 &MSG_ONE_POINT, 0},
        EditCase{"DecimalRefusesLetter", "1.5", 5, 2, 0, keys({{kb::END}, typed("a"), ENTER}), "1.5", 3, 3, 1,
                 &MSG_DECIMAL, 0},
        EditCase{"DecimalTakesOnePoint", "15", 5, 2, 0, keys({{kb::END}, typed(".2"), ENTER}), "15.2", 4, 4, 0, nullptr,
                 0},
        EditCase{"UnknownTypeTakesAnything", "", 10, 7, 0, keys({typed("x-1"), ENTER}), "x-1", 3, 3, 0, nullptr, 0},
        EditCase{"AnyTextTakesLettersBlanksPunctuation", "", 10, 0, 0, keys({typed("a B,-!"), ENTER}), "a B,-!", 6, 6,
                 0, nullptr, 0},
        EditCase{"SilentlyIgnored", "ab", 6, 0, 0,
                 keys({{0x0082, 0x00E0, kb::UNKNOWN, 0x0000, kb::F1, kb::TAB, kb::PAGE_UP, kb::UP}, ENTER}), "ab", 2, 0,
                 0, nullptr, 0},
        EditCase{"CtrlLeftErasesCtrlRightRestores", "abc", 5, 0, 0,
                 keys({{kb::END, kb::CTRL_LEFT}, typed("x"), {kb::CTRL_RIGHT}, ENTER}), "abc", 3, 0, 0, nullptr, 0},
        EditCase{"CtrlLeftLeavesAnEmptyField", "abc", 5, 0, 0, keys({{kb::END, kb::CTRL_LEFT}, ENTER}), "", 0, 0, 0,
                 nullptr, 0},
        EditCase{"CtrlRightBringsBackTheCutText", "12345", 3, 0, 0, keys({typed("9"), {kb::CTRL_RIGHT}, ENTER}), "123",
                 3, 0, 0, nullptr, 0},
        EditCase{"HomeEndAndArrows", "abcd", 6, 0, 0,
                 keys({{kb::END, kb::HOME, kb::RIGHT, kb::RIGHT}, typed("X"), ENTER}), "abXd", 4, 3, 0, nullptr, 0},
        EditCase{"EndThenRightStays", "abcd", 6, 0, 0, keys({{kb::END, kb::RIGHT}, ENTER}), "abcd", 4, 4, 0, nullptr,
                 0},
        EditCase{"LeftAtStartStays", "abcd", 6, 0, 0, keys({{kb::LEFT}, ENTER}), "abcd", 4, 0, 0, nullptr, 0},
        EditCase{"EndOfEmptyText", "", 6, 0, 0, keys({{kb::END, kb::RIGHT}, ENTER}), "", 0, 0, 0, nullptr, 0},
        EditCase{"BackspaceAtStartDeleteAtEnd", "abc", 5, 0, 0, keys({{kb::BACKSPACE, kb::END, kb::DELETE}, ENTER}),
                 "abc", 3, 3, 0, nullptr, 0},
        EditCase{"DeleteInside", "abc", 5, 0, 0, keys({{kb::RIGHT, kb::DELETE}, ENTER}), "ac", 2, 1, 0, nullptr, 0},
        EditCase{"BackspaceAtEnd", "abc", 5, 0, 0, keys({{kb::END, kb::BACKSPACE}, ENTER}), "ab", 2, 2, 0, nullptr, 0},
        EditCase{"BackspaceInside", "abc", 5, 0, 0, keys({{kb::RIGHT, kb::RIGHT, kb::BACKSPACE}, ENTER}), "ac", 2, 1, 0,
                 nullptr, 0},
        EditCase{"BackspaceThenOvertype", "abc", 5, 0, 0,
                 keys({{kb::END, kb::BACKSPACE, kb::BACKSPACE}, typed("yz"), ENTER}), "ayz", 3, 3, 0, nullptr, 0},
        EditCase{"InsertInsideAfterCursorMove", "ac", 4, 0, 1, keys({{kb::RIGHT}, typed("b"), ENTER}), "abc", 3, 2, 0,
                 nullptr, 1},
        EditCase{"EscapeLeavesTheTypedText", "12", 4, 1, 0, keys({typed("7"), {kb::ESCAPE}}), "72", -1, 1, 0, nullptr,
                 0},
        EditCase{"EscapeRightAway", "", 4, 1, 0, {kb::ESCAPE}, "", -1, 0, 0, nullptr, 0}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

// For tests that look at several pictures or run more than one edit, where one row of a table
// would not do.
class LineEditor : public ProgramTest {
protected:
    // Runs edit_number on a field at FIELD_ROW, FIELD_COL.
    std::int16_t edit(char* text, std::int16_t width, std::int16_t type, std::vector<std::uint16_t> k) {
        script.keys = std::move(k);
        // Starts the new keys from the first one. The pictures are not cleared, so those of a
        // second edit follow those of the first.
        script.next = 0;
        move_cursor(FIELD_ROW, FIELD_COL - 1);
        return edit_number(text, width, type);
    }
};

TEST_F(LineEditor, FieldIsAShadeBarWithTheCutTextFromTheStart) {
    fill_screen_pattern();
    // Taken before the edit: the cell just right of the field must look the same afterwards, which
    // shows that the bar is not drawn one cell too wide.
    const Cell after = cell_at(FIELD_ROW, FIELD_COL + 5);
    const std::uint8_t blank_attr = cell_at(FIELD_ROW, FIELD_COL - 1).attr;
    char text[16] = "abcdefgh";
    edit(text, 5, 0, {kb::ENTER});
    const ScreenModel& s = script.screens.at(0);
    // The cut happens in the caller's own buffer, not only on the screen, and ENTER alone is
    // enough for it.
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(row_text(s, FIELD_ROW, FIELD_COL - 1, 1), " ");
    EXPECT_EQ(attr_at(s, FIELD_ROW, FIELD_COL - 1), blank_attr);  // the blank keeps its cell's colour
    EXPECT_EQ(row_text(s, FIELD_ROW, FIELD_COL, 5), "abcde");
    EXPECT_EQ(row_text(s, FIELD_ROW, FIELD_COL + 5, 1), std::string(1, static_cast<char>(after.ch)));
    EXPECT_EQ(attr_at(s, FIELD_ROW, FIELD_COL + 5), after.attr);
    EXPECT_EQ(s.cursor_col, FIELD_COL);

    char short_text[16] = "ab";
    edit(short_text, 5, 0, {kb::ENTER});
    // Picture 1 belongs to the second edit, since the first took one key and left one picture.
    const ScreenModel& t = script.screens.at(1);
    EXPECT_EQ(row_text(t, FIELD_ROW, FIELD_COL, 5), "ab\xB1\xB1\xB1");
    for (int col = FIELD_COL; col < FIELD_COL + 5; ++col) EXPECT_EQ(attr_at(t, FIELD_ROW, col), 112);
}

TEST_F(LineEditor, DeletingRedrawsTheShadeBehindTheText) {
    char text[8] = "abc";
    // Picture 0 is the untouched field, 1 comes after Delete and 2 after Ctrl+Left. A cell that
    // loses its character must turn back into shade.
    edit(text, 4, 0, {kb::DELETE, kb::CTRL_LEFT, kb::ENTER});
    EXPECT_EQ(row_text(script.screens.at(1), FIELD_ROW, FIELD_COL, 4), "bc\xB1\xB1");
    EXPECT_EQ(row_text(script.screens.at(2), FIELD_ROW, FIELD_COL, 4), "\xB1\xB1\xB1\xB1");
    EXPECT_EQ(script.screens.at(2).cursor_col, FIELD_COL);
}

TEST_F(LineEditor, ComplaintStaysUntilReplacedOrTheEditEnds) {
    char text[8] = "1.5";
    // Five keys, five pictures: End, ".", "4", "a" and ENTER. A key's effect is first seen in the
    // picture after it, so the refused point shows in picture 2, the 4 in 3 and the refused letter
    // in 4.
    edit(text, 6, INPUT_DECIMAL, keys({{kb::END}, typed(".4a"), {kb::ENTER}}));
    EXPECT_EQ(row_text(script.screens.at(2), 0, 0, 1 + static_cast<int>(MSG_ONE_POINT.size())), " " + MSG_ONE_POINT);
    // A good digit does not take the complaint away.
    EXPECT_EQ(row_text(script.screens.at(3), 0, 0, 1 + static_cast<int>(MSG_ONE_POINT.size())), " " + MSG_ONE_POINT);
    // The next complaint replaces it; nothing of the longer one is left.
    EXPECT_EQ(row_text(script.screens.at(4), 0, 0, 79),
              " " + MSG_DECIMAL + std::string(79 - 1 - MSG_DECIMAL.size(), ' '));
    for (int col = 0; col < 79; ++col) EXPECT_EQ(attr_at(script.screens.at(4), 0, col), 7);
    EXPECT_STREQ(text, "1.54");
    // One bell for the second point and one for the letter; the 4 in between is accepted silently.
    EXPECT_EQ(screen_model().bells, 2u);
    EXPECT_EQ(row_text(0, 0, 79), std::string(79, ' '));
}

TEST_F(LineEditor, ComplaintLeavesTheCursorInTheField) {
    char text[8] = "12";
    // The complaint is written to row 0, so the cursor has to be brought back. After Right it
    // stands on the second character, column 11, and the refused "x" does not move it.
    edit(text, 4, INPUT_WHOLE_NUMBER, keys({{kb::RIGHT}, typed("x"), {kb::ENTER}}));
    EXPECT_EQ(script.screens.at(2).cursor_row, FIELD_ROW);
    EXPECT_EQ(script.screens.at(2).cursor_col, FIELD_COL + 1);
}

TEST_F(LineEditor, InsertModeOutlivesTheEdit) {
    char text[8] = "";
    // The second edit below does not press Insert again. Its "b" gives "abc" only if the mode is
    // still on; overtyping would give "ab".
    edit(text, 4, 0, {kb::INSERT, kb::ENTER});
    EXPECT_EQ(insert_mode(), 1);
    char again[8] = "ac";
    edit(again, 4, 0, keys({{kb::RIGHT}, typed("b"), {kb::ENTER}}));
    EXPECT_STREQ(again, "abc");
}

TEST_F(LineEditor, TextLongerThanTheCopyCannotBeBroughtBack) {
    // Ctrl+Right keeps at most 80 characters of the initial text.
    std::string initial(85, 'k');
    std::vector<char> text(initial.begin(), initial.end());
    // Leaves zero bytes behind the 85 characters, which end the text and give a field of 90 its
    // room.
    text.resize(100, '\0');
    move_cursor(2, 0);
    script.keys = {kb::CTRL_LEFT, kb::CTRL_RIGHT, kb::ENTER};
    // The text is over the limit, so Ctrl+Right leaves the field as empty as Ctrl+Left made it,
    // and the length is 0. It does not bring back the first 80 characters.
    EXPECT_EQ(edit_number(text.data(), 90, 0), 0);
    EXPECT_STREQ(text.data(), "");

    std::string eighty(80, 'e');
    std::vector<char> text80(eighty.begin(), eighty.end());
    text80.resize(100, '\0');
    move_cursor(2, 0);
    script.keys = {kb::CTRL_LEFT, kb::CTRL_RIGHT, kb::ENTER};
    script.next = 0;
    // Exactly 80 characters still fit the copy and come back whole.
    EXPECT_EQ(edit_number(text80.data(), 90, 0), 80);
    EXPECT_EQ(std::string(text80.data()), eighty);
}

TEST_F(LineEditor, EndOfEditOnTheBottomRowScrollsTheScreen) {
    char text[8] = "7";
    // Row 24 is the last, so the line end that closes the edit has nowhere to go: the screen moves
    // up and the cursor stays in row 24.
    move_cursor(24, 4);
    script.keys = {kb::ENTER};
    EXPECT_EQ(edit_number(text, 3, 1), 1);
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_EQ(row_text(23, 5, 1), "7");  // the field moved up one row
}

// edit_field: the key that ended it, and extra ending keys.
struct FieldCase {
    const char* name;
    std::vector<std::uint16_t> keys;
    // Scan codes, one to a byte, of further keys that end the edit. The list ends with a zero
    // byte, so scan code 0 cannot be named in it.
    const char* end_scans;
    // Characters that end the edit instead of being entered.
    const char* end_chars;
    std::uint16_t result;
    // May be less than the number of keys listed: the rest shows that the edit did not run on past
    // its end.
    std::size_t keys_used;
    const char* text;
    std::int16_t pos;  // at the last key request
};

// As for EditCase, a failure then shows the name of the case.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class EditField : public ProgramTest, public ::testing::WithParamInterface<FieldCase> {};

// The scan code is the high byte of the key word, and edit_field wants single characters, hence
// the casts.
constexpr const char UP_DOWN[] = {static_cast<char>(kb::scan_code(kb::UP)), static_cast<char>(kb::scan_code(kb::DOWN)),
                                  0};

TEST_P(EditField, EndsOnTheNamedKeys) {
    const FieldCase& c = GetParam();
    script.keys = c.keys;
    char text[8] = "45";
    move_cursor(FIELD_ROW, FIELD_COL - 1);
    // The answer is the whole key word that ended the edit, not a length, so the caller can tell
    // Up from Down or ENTER.
    EXPECT_EQ(edit_field(text, 3, INPUT_WHOLE_NUMBER, c.end_scans, c.end_chars), c.result);
    EXPECT_EQ(script.next, c.keys_used);
    EXPECT_STREQ(text, c.text);
    // Needed before back(), which is undefined on an empty list.
    ASSERT_FALSE(script.screens.empty());
    EXPECT_EQ(script.screens.back().cursor_col, FIELD_COL + c.pos);
    // No case may beep. For the "q" this shows that ending characters are looked at before the
    // check for a whole number, which would refuse a letter.
    EXPECT_EQ(screen_model().bells, 0u);
    EXPECT_EQ(row_text(0, 0, 79), std::string(79, ' '));
    EXPECT_EQ(cursor_row(), FIELD_ROW + 1);
    EXPECT_EQ(cursor_col(), 0);
}

// DownEnds: Left at the start stays, Right goes to 1 and Down ends, so three of four keys are
// taken. In AnyNamedScanCodeEnds 0x4D names Right, so the first press ends the edit without moving
// the cursor: one key taken, position 0. EndCharacterEndsBeforeEntry overtypes the 4 with 9 and
// ends on "q", which leaves "95".
INSTANTIATE_TEST_SUITE_P(
    Table, EditField,
    ::testing::Values(
        FieldCase{"DownEnds", {kb::LEFT, kb::RIGHT, kb::DOWN, kb::ENTER}, UP_DOWN, "", kb::DOWN, 3, "45", 1},
        FieldCase{"UpEndsAfterTyping", keys({typed("7"), {kb::UP}}), UP_DOWN, "", kb::UP, 2, "75", 1},
        FieldCase{"EnterEnds", {kb::ENTER}, UP_DOWN, "", kb::ENTER, 1, "45", 0},
        FieldCase{"EscapeEnds", {kb::ESCAPE}, UP_DOWN, "", kb::ESCAPE, 1, "45", 0},
        FieldCase{"NoEndScansMeansArrowsDoNotEnd", {kb::DOWN, kb::UP, kb::ENTER}, "", "", kb::ENTER, 3, "45", 0},
        FieldCase{"ScanCodeZeroAndUnknownDoNotEnd",
                  {0x0000, kb::UNKNOWN, kb::F1, kb::END, kb::ENTER},
                  UP_DOWN,
                  "",
                  kb::ENTER,
                  5,
                  "45",
                  2},
        FieldCase{"EndCharacterEndsBeforeEntry", keys({typed("9q")}), "", "q", kb::for_char('q'), 2, "95", 1},
        FieldCase{"ExtendedKeyIsNoEndCharacter", {kb::RIGHT, kb::ENTER}, "", "q", kb::ENTER, 2, "45", 1},
        FieldCase{"AnyNamedScanCodeEnds", {kb::RIGHT, kb::RIGHT}, "\x4D", "", kb::RIGHT, 1, "45", 0}),
    [](const ::testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace casepad::test
