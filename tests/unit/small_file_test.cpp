#include "platform/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/cases.h"

namespace casepad {
namespace {

using test::Case;

class SmallFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/casepad-small-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir + "/short") << "letter\n";
        std::ofstream(dir + "/long") << std::string(10000, 'x');
        ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
    }
    void TearDown() override {
        for (const char* name : {"short", "long", "fifo"}) ::unlink((dir + "/" + name).c_str());
        ::rmdir((dir + "/folder").c_str());
        ::rmdir(dir.c_str());
    }
    std::string dir;
};

// What a settings file gives: a FIFO with no writer and a device that never
// ends give nothing at once (a blocking open or read would hold the test).
TEST_F(SmallFile, OnlyTheStartOfARegularFile) {
    const std::array<Case<std::string, std::string>, 6> files{{
        {"short", "letter\n"},
        {"long", std::string(4096, 'x'), "cut at the limit"},
        {"fifo", ""},
        {"folder", ""},
        {"missing", ""},
        {"/dev/zero", "", "a device"},
    }};
    for (const auto& c : files) {
        const std::string path = c.in.front() == '/' ? c.in : dir + "/" + c.in;
        EXPECT_EQ(regular_file_start(path, 4096), c.want) << c;
    }
}

}  // namespace
}  // namespace casepad
