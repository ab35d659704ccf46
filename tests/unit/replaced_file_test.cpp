// How a disk file's name is reached and what it holds at the end: a regular
// file is replaced whole or left as it was; links are followed; what a rename
// would harm is written in place.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/replaced_file.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

constexpr const char* OLD = "held before";
constexpr uid_t NOBODY = 65534;

// A filesystem, or a file, mounted for the test; unmounted again.
struct Mounted {
    Mounted(const char* source, const std::string& on, const char* type, unsigned long flags, const char* options)
        : where(on), ok(::mount(source, on.c_str(), type, flags, options) == 0), error(errno) {}
    ~Mounted() {
        if (ok) ::umount2(where.c_str(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    std::string where;
    bool ok;
    int error;
};

// Runs `body` in a child as user nobody; its exit status, or -1 when the
// child could not become nobody.
template <typename Body>
int as_nobody(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

struct stat status_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// A child as user nobody that swaps two names with each other over and over
// until it is stopped; running once it has become nobody.
struct Swapper {
    pid_t pid = -1;
    bool running = false;
};

void start_swapper(const std::string& one, const std::string& other, Swapper& swapper) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    swapper.pid = ::fork();
    ASSERT_GE(swapper.pid, 0);
    if (swapper.pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(1);
        if (::write(started[1], "!", 1) != 1) ::_exit(1);
        for (;;) ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    }
    ::close(started[1]);
    char byte = 0;
    swapper.running = ::read(started[0], &byte, 1) == 1;
    ::close(started[0]);
}

void stop_swapper(const Swapper& swapper) {
    ::kill(swapper.pid, SIGKILL);
    ::waitpid(swapper.pid, nullptr, 0);
}

// Writes "notebook" through the opened file and ends it whole.
FileEnd write_notebook(ReplacedFile& file) {
    const int fd = file.take_descriptor();
    EXPECT_EQ(::write(fd, "notebook", 8), 8);
    ::close(fd);
    return file.finish(true, false);
}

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
    // The bytes go to a file of their own, beside the name's.
    struct stat written {};
    struct stat named {};
    ASSERT_EQ(::fstat(fd, &written), 0);
    ASSERT_EQ(::stat(at("notes.prn").c_str(), &named), 0);
    EXPECT_FALSE(written.st_dev == named.st_dev && written.st_ino == named.st_ino);
    ::close(fd);
    EXPECT_EQ(read_file(at("notes.prn")), OLD);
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

// A killed run leaves no temporary: it has no name until the end.
TEST_F(ReplacedFileTest, AKilledRunLeavesNothingBehind) {
    const int probe = ::open(dir.path.c_str(), O_WRONLY | O_TMPFILE, 0600);
    if (probe < 0) GTEST_SKIP() << "the folder's filesystem makes no nameless file";
    ::close(probe);
    make("notes.prn");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ReplacedFile old_name;
        ReplacedFile new_name;
        if (!old_name.open(at("notes.prn").c_str()) || !new_name.open(at("new.prn").c_str())) ::_exit(1);
        if (::write(old_name.take_descriptor(), "part", 4) != 4 ||
            ::write(new_name.take_descriptor(), "part", 4) != 4) {
            ::_exit(1);
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before the kill";
    EXPECT_EQ(names(), std::set<std::string>{"notes.prn"});
    EXPECT_EQ(read_file(at("notes.prn")), OLD);
}

// A document written in place (a file of two names) keeps what it had until
// its bytes come; once they have come the old file's longer tail is gone.
struct OverCase {
    const char* text;  // what the run writes
    bool whole;
    const char* then;  // what both names hold afterwards
};

TEST_F(ReplacedFileTest, ADocumentWrittenInPlaceIsEmptiedOnlyByItsBytes) {
    const Case<OverCase, FileEnd> cases[] = {
        {{"", false, OLD}, FileEnd::left, "no bytes (a run without pages)"},
        {{"", true, ""}, FileEnd::named, "a whole output of no bytes"},
        {{"new", true, "new"}, FileEnd::named, "shorter than the old file"},
        {{"cut", false, ""}, FileEnd::emptied, "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make("one.pdf");
        ::unlink(at("two.pdf").c_str());
        ASSERT_EQ(::link(at("one.pdf").c_str(), at("two.pdf").c_str()), 0);
        ReplacedFile file;
        ASSERT_TRUE(file.open(at("one.pdf").c_str(), InPlace::written_over));
        ASSERT_TRUE(file.in_place());
        const int fd = file.take_descriptor();
        const std::string text = c.in.text;
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        EXPECT_EQ(file.size(), static_cast<long long>(text.size()));
        EXPECT_EQ(file.finish(c.in.whole, !text.empty()), c.want);
        EXPECT_EQ(read_file(at("two.pdf")), c.in.then);
    }
}

// A new file without room (no inode, no quota) fails the open and leaves the
// old file whole; no file is written in place for want of room.
TEST_F(ReplacedFileTest, NoRoomForTheNewFileLeavesTheOldOneWhole) {
    const std::string small = at("small");
    std::filesystem::create_directory(small);
    const Mounted fs("casepad", small, "tmpfs", 0, "nr_inodes=3,size=1m");
    if (!fs.ok) GTEST_SKIP() << "no tmpfs may be mounted here: " << std::strerror(fs.error);
    const std::string notes = small + "/notes.prn";
    std::ofstream(notes) << OLD;
    // Every inode in use.
    for (int i = 0; i < 10; ++i) {
        const int fd = ::open((small + "/filler" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) break;
        ::close(fd);
    }
    ReplacedFile file;
    EXPECT_FALSE(file.open(notes.c_str()));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(read_file(notes), OLD);
}

// The group and extended attributes go with the name: a set-group-ID folder
// gives a new file its own group, which the old file did not have.
TEST_F(ReplacedFileTest, TheNewFileKeepsTheGroupAndTheAttributes) {
    if (::geteuid() != 0) GTEST_SKIP() << "a group of another's needs root";
    ASSERT_EQ(::chown(dir.path.c_str(), 0, NOBODY), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 02775), 0);
    make("notes.prn");
    ASSERT_EQ(::chown(at("notes.prn").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(at("notes.prn").c_str(), 0640), 0);
    // An ACL granting nobody reading (user::rw- user:nobody:r-- group::r-- mask::r-- other::---).
    struct AclEntry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const AclEntry acl[] = {{0x01, 6, ~0U}, {0x02, 4, NOBODY}, {0x04, 4, ~0U}, {0x10, 4, ~0U}, {0x20, 0, ~0U}};
    std::string acl_value(4, '\0');
    acl_value[0] = 2;
    acl_value.append(reinterpret_cast<const char*>(acl), sizeof acl);
    const std::pair<const char*, std::string> attributes[] = {
        {"user.casepad.note", "kept"},
        {"trusted.casepad", "root's"},
        {"system.posix_acl_access", acl_value},
    };
    std::vector<std::pair<const char*, std::string>> set;
    for (const auto& [name, value] : attributes) {
        if (::setxattr(at("notes.prn").c_str(), name, value.data(), value.size(), 0) == 0)
            set.emplace_back(name, value);
    }
    const struct stat before = status_of(at("notes.prn"));

    EXPECT_EQ(write("notes.prn", "whole", true, false), FileEnd::named);
    const struct stat after = status_of(at("notes.prn"));
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, 0u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    for (const auto& [name, value] : set) {
        std::string now(256, '\0');
        const ssize_t n = ::getxattr(at("notes.prn").c_str(), name, now.data(), now.size());
        EXPECT_EQ(n, static_cast<ssize_t>(value.size())) << name;
        now.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        EXPECT_EQ(now, value) << name;
    }
    if (set.empty()) std::fprintf(stderr, "note: the folder's filesystem keeps no extended attributes\n");
}

// A file mounted over a name takes no rename: it is written in place, from
// the start where its device tells it apart, else once the rename is refused.
TEST_F(ReplacedFileTest, AMountedFileIsWrittenInPlace) {
    const std::string fs_folder = at("fs");
    std::filesystem::create_directory(fs_folder);
    const Mounted fs("casepad", fs_folder, "tmpfs", 0, "size=1m");
    if (!fs.ok) GTEST_SKIP() << "nothing may be mounted here: " << std::strerror(fs.error);
    struct MountCase {
        std::string source;  // the file mounted over notes.prn
        bool in_place_at_open;
    };
    const Case<MountCase, const char*> cases[] = {
        {{fs_folder + "/volume.prn", true}, "whole", "a file of another filesystem"},
        {{at("volume.prn"), false}, "whole", "a file of the folder's own filesystem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(c.in.source) << OLD << OLD;
        make("notes.prn");
        const Mounted bound(c.in.source.c_str(), at("notes.prn"), nullptr, MS_BIND, nullptr);
        ASSERT_TRUE(bound.ok) << std::strerror(bound.error);
        EXPECT_EQ(write("notes.prn", c.want, true, c.in.in_place_at_open), FileEnd::named);
        EXPECT_EQ(read_file(at("notes.prn")), c.want);
        EXPECT_EQ(read_file(c.in.source), c.want);
        std::set<std::string> left = names();
        left.erase("fs");
        left.erase("volume.prn");
        EXPECT_EQ(left, std::set<std::string>{"notes.prn"});
    }
}

std::string refused_link(const std::string& link) {
    return "Another user's symbolic link in a shared folder is not followed: '" + link + "'";
}

// A link in a sticky folder anyone may write is followed only when the user
// or the folder's owner owns it, as fs.protected_symlinks=1 rules, whatever
// the machine's setting.
struct SharedLinkCase {
    uid_t link_owner;
    uid_t folder_owner;
    mode_t folder_mode;
};

TEST_F(ReplacedFileTest, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user's need root";
    std::filesystem::create_directory(at("private"));
    ASSERT_EQ(::chmod(at("private").c_str(), 0700), 0);
    const std::string secret = at("private/secret");
    const Case<SharedLinkCase, bool> cases[] = {
        {{NOBODY, 0, 01777}, false, "another user's link in a sticky shared folder"},
        {{0, 0, 01777}, true, "the user's own link there"},
        {{NOBODY, NOBODY, 01777}, true, "the folder owner's link"},
        {{NOBODY, 0, 0777}, true, "another user's link in a shared folder without the sticky bit"},
        {{NOBODY, 0, 01775}, true, "another user's link in a sticky folder only its group writes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(at("shared"));
        std::filesystem::create_directory(at("shared"));
        ASSERT_EQ(::chown(at("shared").c_str(), c.in.folder_owner, 0), 0);
        ASSERT_EQ(::chmod(at("shared").c_str(), c.in.folder_mode), 0);
        std::ofstream(secret) << OLD;
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        std::filesystem::create_symlink(secret, at("shared/out.prn"));
        ASSERT_EQ(::lchown(at("shared/out.prn").c_str(), c.in.link_owner, c.in.link_owner), 0);
        ReplacedFile file;
        const bool opened = file.open(at("shared/out.prn").c_str());
        EXPECT_EQ(opened, c.want);
        if (opened) {
            const int fd = file.take_descriptor();
            EXPECT_EQ(::write(fd, "notebook", 8), 8);
            ::close(fd);
            EXPECT_EQ(file.finish(true, false), FileEnd::named);
            EXPECT_EQ(read_file(secret), "notebook");
        } else {
            EXPECT_EQ(errno, EACCES);
            ASSERT_NE(file.refusal(), nullptr);
            EXPECT_EQ(file.refusal(), refused_link(at("shared/out.prn")));
            EXPECT_EQ(read_file(secret), OLD);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(at("shared/out.prn")));
        const struct stat st = status_of(secret);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// The same rule at every part of the name, also in a link's own text: the
// walk goes part by part, `..` after a link going up from where it led.
struct DepthCase {
    const char* link;    // made in the folder, relative to it
    const char* points;  // its target; "@" starts an absolute one in the folder
    uid_t link_owner;
    uid_t shared_owner;   // the sticky shared folder's owner
    const char* output;   // the name written, relative to the folder
    const char* refused;  // the link the refusal names, relative to the folder; "": followed
};

TEST_F(ReplacedFileTest, AnotherUsersLinkIsNotFollowedAtAnyDepth) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user's need root";
    const std::string secret_path = dir.path.substr(1) + "/private/secret";
    const std::string through_root = "shared/root/" + secret_path;
    const Case<DepthCase, const char*> cases[] = {
        {{"shared/evil", "@private", NOBODY, 0, "shared/evil/secret", "shared/evil"}, OLD, "a link one part up"},
        {{"shared/evil", "@private", NOBODY, 0, "shared/evil/sub/secret", "shared/evil"}, OLD, "a link two parts up"},
        {{"shared/out.prn", "@private/secret", NOBODY, 0, "shared/out.prn", "shared/out.prn"}, OLD, "the last part"},
        {{"shared/root", "/", NOBODY, 0, through_root.c_str(), "shared/root"}, OLD, "a link to /"},
        {{"shared/evil", "../private/sub", NOBODY, 0, "shared/evil/../secret", "shared/evil"},
         OLD,
         "`..` after another user's link"},
        {{"hop", "shared/evil/secret", 0, 0, "hop", "shared/evil"}, OLD, "in the text of the user's own link"},
        {{"shared/mine", "@private", 0, 0, "shared/mine/secret", ""}, "notebook", "the user's own link"},
        {{"shared/theirs", "@private", NOBODY, NOBODY, "shared/theirs/secret", ""},
         "notebook",
         "the folder owner's link"},
        {{"shared/mine", "@private/sub", 0, 0, "shared/mine/../secret", ""},
         "notebook",
         "`..` after the user's own link goes up from where it led"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(at("shared"));
        std::filesystem::remove_all(at("private"));
        std::filesystem::remove(at("hop"));
        std::filesystem::create_directories(at("private/sub"));
        ASSERT_EQ(::chmod(at("private").c_str(), 0700), 0);
        std::ofstream(at("private/secret")) << OLD;
        std::ofstream(at("private/sub/secret")) << OLD;
        ASSERT_EQ(::chmod(at("private/secret").c_str(), 0600), 0);
        std::filesystem::create_directory(at("shared"));
        ASSERT_EQ(::chown(at("shared").c_str(), c.in.shared_owner, 0), 0);
        ASSERT_EQ(::chmod(at("shared").c_str(), 01777), 0);
        // What a textual `..` would reach instead.
        std::ofstream(at("shared/secret")) << OLD;
        // Another user's link that the user's own may lead through.
        std::filesystem::create_symlink(at("private"), at("shared/evil"));
        ASSERT_EQ(::lchown(at("shared/evil").c_str(), NOBODY, NOBODY), 0);
        std::filesystem::remove(at(c.in.link));
        const std::string points = c.in.points;
        const std::string target = points[0] == '@' ? at(points.substr(1)) : points;
        std::filesystem::create_symlink(target, at(c.in.link));
        ASSERT_EQ(::lchown(at(c.in.link).c_str(), c.in.link_owner, c.in.link_owner), 0);
        ReplacedFile file;
        const bool opened = file.open(at(c.in.output).c_str());
        const std::string refused = c.in.refused;
        EXPECT_EQ(opened, refused.empty());
        if (opened) {
            const int fd = file.take_descriptor();
            EXPECT_EQ(::write(fd, "notebook", 8), 8);
            ::close(fd);
            EXPECT_EQ(file.finish(true, false), FileEnd::named);
        } else {
            EXPECT_EQ(errno, EACCES);
            EXPECT_EQ(file.refusal() == nullptr ? "" : file.refusal(), refused_link(at(refused)));
        }
        EXPECT_EQ(read_file(at("private/secret")), c.want);
        EXPECT_EQ(read_file(at("private/sub/secret")), OLD);
        EXPECT_EQ(read_file(at("shared/secret")), OLD);
        const struct stat st = status_of(at("private/secret"));
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// Another user swaps a folder of theirs on the way with a link to a folder
// only root may enter, over and over: the walk never goes into it.
TEST_F(ReplacedFileTest, AFolderSwappedMidWalkHandsNothingOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's swapper needs root";
    std::filesystem::create_directory(at("private"));
    ASSERT_EQ(::chmod(at("private").c_str(), 0700), 0);
    const std::string secret = at("private/secret");
    const std::string shared = at("shared");
    const std::string folder = shared + "/d";
    const std::string link = shared + "/l";
    int written = 0;
    for (int round = 0; round < 30; ++round) {
        std::ofstream(secret) << OLD;
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        std::filesystem::remove_all(shared);
        std::filesystem::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        std::filesystem::create_directory(folder);
        std::ofstream(folder + "/secret") << "nobody's";
        ASSERT_EQ(::chown(folder.c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown((folder + "/secret").c_str(), NOBODY, NOBODY), 0);
        std::filesystem::create_symlink(at("private"), link);
        ASSERT_EQ(::lchown(link.c_str(), NOBODY, NOBODY), 0);
        Swapper swapper;
        ASSERT_NO_FATAL_FAILURE(start_swapper(folder, link, swapper));
        for (int run = 0; swapper.running && run < 20; ++run) {
            ReplacedFile file;
            if (file.open((folder + "/secret").c_str()) && write_notebook(file) == FileEnd::named) ++written;
        }
        stop_swapper(swapper);
        ASSERT_TRUE(swapper.running) << "the swapper could not become nobody";
        ASSERT_EQ(read_file(secret), OLD) << "round " << round;
        const struct stat st = status_of(secret);
        ASSERT_EQ(st.st_uid, 0u) << "round " << round;
        ASSERT_EQ(st.st_mode & 07777, 0600u) << "round " << round;
    }
    std::fprintf(stderr, "note: %d of 600 runs wrote nobody's own file\n", written);
}

// Another user swaps the name between a file of theirs and a link to a file
// only root may read, over and over: the run replaces that file never, and
// gives it no other owner or mode.
TEST_F(ReplacedFileTest, ANameSwappedMeanwhileHandsNothingOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's swapper needs root";
    std::filesystem::create_directory(at("private"));
    ASSERT_EQ(::chmod(at("private").c_str(), 0700), 0);
    const std::string secret = at("private/secret");
    std::ofstream(secret) << OLD;
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string shared = at("shared");
    const std::string name = shared + "/out.prn";
    const std::string decoy = shared + "/decoy";
    int replaced = 0;
    for (int round = 0; round < 30; ++round) {
        std::filesystem::remove_all(shared);
        std::filesystem::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        std::ofstream(decoy) << "nobody's";
        ASSERT_EQ(::chown(decoy.c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(::chmod(decoy.c_str(), 0666), 0);
        std::filesystem::create_symlink(secret, name);
        ASSERT_EQ(::lchown(name.c_str(), NOBODY, NOBODY), 0);
        Swapper swapper;
        ASSERT_NO_FATAL_FAILURE(start_swapper(name, decoy, swapper));
        ReplacedFile file;
        if (swapper.running && file.open(name.c_str()) && write_notebook(file) == FileEnd::named) ++replaced;
        stop_swapper(swapper);
        ASSERT_TRUE(swapper.running) << "the swapper could not become nobody";
        ASSERT_EQ(read_file(secret), OLD) << "round " << round;
        const struct stat st = status_of(secret);
        ASSERT_EQ(st.st_uid, 0u) << "round " << round;
        ASSERT_EQ(st.st_gid, 0u) << "round " << round;
        ASSERT_EQ(st.st_mode & 07777, 0600u) << "round " << round;
    }
    std::fprintf(stderr, "note: %d of 30 runs wrote nobody's own file\n", replaced);
}

}  // namespace
}  // namespace casepad::test
