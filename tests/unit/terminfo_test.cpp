#include "terminal/terminfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace casepad {
namespace {

// The entry of a terminal type, loaded for the test and freed after it.
class Terminfo : public ::testing::Test {
protected:
    bool load(const char* type) {
        int error = 0;
        return setupterm(type, STDOUT_FILENO, &error) == OK;
    }
    void TearDown() override {
        if (cur_term != nullptr) del_curterm(cur_term);
    }
};

TEST_F(Terminfo, StringsTheTerminalHas) {
    ASSERT_TRUE(load("xterm"));
    ASSERT_NE(terminfo_string("cup"), nullptr);
    EXPECT_EQ(terminfo_string("cup")[0], '\033');
    EXPECT_TRUE(terminfo_has("smcup"));
    EXPECT_TRUE(terminfo_has("acsc"));
}

TEST_F(Terminfo, NoneForAbsentCancelledOrNotAString) {
    ASSERT_TRUE(load("vt100"));
    EXPECT_EQ(terminfo_string("smcup"), nullptr);  // vt100 has no alternate screen
    EXPECT_FALSE(terminfo_has("smcup"));
    EXPECT_EQ(terminfo_string("cols"), nullptr);  // a number, not a string
    EXPECT_EQ(terminfo_string("am"), nullptr);    // a flag
    EXPECT_EQ(terminfo_string("no-such-capability"), nullptr);
    EXPECT_FALSE(terminfo_has("no-such-capability"));
}

}  // namespace
}  // namespace casepad
