// How a disk file's name is reached and what it holds at the end: a regular
// file is replaced whole or left as it was; links are followed; what a rename
// would harm is written in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/replaced_file.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

constexpr const char* OLD = "held before";

class ReplacedFileTest : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return dir.path + "/" + name; }
    void make(const std::string& name, const char* text = OLD) const { std::ofstream(at(name)) << text; }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) found.insert(e.path().filename().string());
        return found;
    }
    // Opens `name`, writes `text` and ends the file, whole or not.
    FileEnd write(const std::string& name, const std::string& text, bool whole, bool in_place_expected,
                  bool empty_in_place = false) const {
        ReplacedFile file;
        EXPECT_TRUE(file.open(at(name).c_str())) << name << ": " << std::strerror(errno);
        EXPECT_EQ(file.in_place(), in_place_expected) << name;
        const int fd = file.take_descriptor();
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        if (std::filesystem::is_regular_file(at(name))) {
            EXPECT_EQ(file.size(), static_cast<long long>(text.size()));
        }
        return file.finish(whole, empty_in_place);
    }
    TempDir dir;
};

TEST_F(ReplacedFileTest, ARegularFileIsReplacedWholeOrLeftAsItWas) {
    make("notes.prn");
    ASSERT_EQ(::chmod(at("notes.prn").c_str(), 0604), 0);
    EXPECT_EQ(write("notes.prn", "cut short", false, false), FileEnd::removed);
    EXPECT_EQ(read_file(at("notes.prn")), OLD);
    EXPECT_EQ(names(), std::set<std::string>{"notes.prn"});

    EXPECT_EQ(write("notes.prn", "whole", true, false), FileEnd::named);
    EXPECT_EQ(read_file(at("notes.prn")), "whole");
    struct stat st {};
    ASSERT_EQ(::stat(at("notes.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(names(), std::set<std::string>{"notes.prn"});
}

TEST_F(ReplacedFileTest, UntilTheEndTheNameHasWhatItHad) {
    make("notes.prn");
    ReplacedFile file;
    ASSERT_TRUE(file.open(at("notes.prn").c_str()));
    const int fd = file.take_descriptor();
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_EQ(read_file(at("notes.prn")), OLD);
    EXPECT_EQ(names().size(), 2u);  // the temporary beside it
}

TEST_F(ReplacedFileTest, AFileNotFinishedIsRemovedWithItsOwner) {
    {
        ReplacedFile file;
        ASSERT_TRUE(file.open(at("new.prn").c_str()));
        ::close(file.take_descriptor());
    }
    EXPECT_TRUE(names().empty());
}

// Links, followed to the end: the target is replaced, every link stays.
TEST_F(ReplacedFileTest, LinksAreFollowedToTheFileTheyName) {
    make("target.prn");
    std::filesystem::create_symlink("target.prn", at("first.prn"));
    std::filesystem::create_symlink(at("first.prn"), at("second.prn"));
    EXPECT_EQ(write("second.prn", "through two links", true, false), FileEnd::named);
    EXPECT_EQ(read_file(at("target.prn")), "through two links");
    EXPECT_TRUE(std::filesystem::is_symlink(at("first.prn")));
    EXPECT_TRUE(std::filesystem::is_symlink(at("second.prn")));

    // A link to nothing yet: its target is made, the link kept.
    std::filesystem::create_symlink("later.prn", at("dangling.prn"));
    EXPECT_EQ(write("dangling.prn", "made", true, false), FileEnd::named);
    EXPECT_EQ(read_file(at("later.prn")), "made");
    EXPECT_TRUE(std::filesystem::is_symlink(at("dangling.prn")));

    // Links that go round name no file.
    std::filesystem::create_symlink("loop_b", at("loop_a"));
    std::filesystem::create_symlink("loop_a", at("loop_b"));
    ReplacedFile file;
    EXPECT_FALSE(file.open(at("loop_a").c_str()));
    EXPECT_EQ(errno, ELOOP);
}

// In place: a rename would part hard links, or replace what is no regular file.
TEST_F(ReplacedFileTest, WhatARenameWouldHarmIsWrittenInPlace) {
    make("one.prn");
    ASSERT_EQ(::link(at("one.prn").c_str(), at("two.prn").c_str()), 0);
    EXPECT_EQ(write("one.prn", "both names", true, true), FileEnd::named);
    EXPECT_EQ(read_file(at("two.prn")), "both names");
    // Cut short, a part that is no document is emptied; a part of bytes stays.
    EXPECT_EQ(write("one.prn", "part", false, true, true), FileEnd::emptied);
    EXPECT_EQ(read_file(at("two.prn")), "");
    EXPECT_EQ(write("one.prn", "part", false, true, false), FileEnd::left);
    EXPECT_EQ(read_file(at("two.prn")), "part");

    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    const int reader = ::open(at("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write("pipe", "through", false, true, true), FileEnd::left);
    ::close(reader);

    ReplacedFile null_device;
    ASSERT_TRUE(null_device.open("/dev/null"));
    EXPECT_TRUE(null_device.in_place());
}

// The program's own standard output, by whatever name: as the shell made it.
TEST_F(ReplacedFileTest, TheFileOfStandardOutputIsWrittenInPlace) {
    make("redirected.prn");
    const int saved = ::dup(1);
    const int file = ::open(at("redirected.prn").c_str(), O_WRONLY);
    ASSERT_GE(file, 0);
    ::dup2(file, 1);
    ReplacedFile by_name;
    const bool opened = by_name.open(at("redirected.prn").c_str());
    const bool in_place = by_name.in_place();
    ::dup2(saved, 1);
    ::close(saved);
    ::close(file);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(in_place);
}

// A file kept from writing is not replaced either, though its folder takes
// new files.  (Root may write any file: then as another user, in a child.)
TEST_F(ReplacedFileTest, AFileThatMayNotBeWrittenIsRefused) {
    make("kept.prn");
    ASSERT_EQ(::chmod(at("kept.prn").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
    // The user's own file: only its mode keeps it.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(at("kept.prn").c_str(), 65534, 65534), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ReplacedFile file;
        const bool refused = !file.open(at("kept.prn").c_str()) && errno == EACCES;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no other user to be";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(at("kept.prn")), OLD);
    EXPECT_EQ(names(), std::set<std::string>{"kept.prn"});
}

TEST_F(ReplacedFileTest, WhatCannotBeOpenedSaysWhy) {
    ReplacedFile file;
    EXPECT_FALSE(file.open(at("missing/notes.prn").c_str()));
    EXPECT_EQ(errno, ENOENT);
    std::filesystem::create_directory(at("folder"));
    EXPECT_FALSE(file.open(at("folder").c_str()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(names(), std::set<std::string>{"folder"});
}

}  // namespace
}  // namespace casepad::test
