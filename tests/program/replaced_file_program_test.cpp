// Whole-program runs to a Disk File whose name is a symbolic link, which a
// size limit cuts short, or which another writer gives a whole file of its
// own during the run: the link stays, and its target ends as one whole file,
// the run's or what it had, with its permission bits.  (The same table runs
// through the command line in tests/command/command_line_test.sh.)
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pdf/pdf_output.h"
#include "platform/report_stream.h"
#include "platform/stream_sinks.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

constexpr const char* OLD = "what the file held before\n";
constexpr const char* RIVAL = "a whole file of another run\r\n";

struct NameCase {
    const char* name;
    const char* target;  // what link.prn or link.pdf points at
    int driver_item;
    int pages;
    bool size_limit;  // 4 KiB: the first block fails
    bool rival;       // another writer replaces the name at the first page's prompt
    bool replaced;    // the target holds the run's file afterwards
    const char* bar;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

bool is_pdf(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".pdf"; }

class ReplacedNames : public ProgramTest, public ::testing::WithParamInterface<NameCase> {
protected:
    TempDir dir;
};

TEST_P(ReplacedNames, TheLinkStaysAndItsTargetIsOneWholeFile) {
    const NameCase& c = GetParam();
    const std::string target_name = c.target;
    if (is_pdf(target_name) && !pdf_output_available()) GTEST_SKIP() << "PDF output unavailable";
    const std::string target = dir.path + "/" + target_name;
    const std::string link = dir.path + "/link" + target_name.substr(target_name.size() - 4);
    std::ofstream(target) << OLD;
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    std::filesystem::create_symlink(target_name, link);

    auto k = keys({{kb::ENTER},
                   setup_keys(ITEM_DISK_FILE, c.driver_item),
                   set_pages(c.pages),
                   choose(MENU_PRINT),
                   file_name(link)});
    const std::size_t first_prompt = k.size();
    std::string held_by_rival;
    if (c.rival) {
        // The Screen driver waits after each page; the rival writes meanwhile.
        k = keys({k, std::vector<std::uint16_t>(static_cast<std::size_t>(c.pages), kb::ENTER)});
        script.on_key = [&](std::uint16_t key) {
            if (script.next == first_prompt + 1) {
                ReportStream* other = stream_open_file(link.c_str()).value;
                if (other != nullptr) {
                    stream_puts(other, "a whole file of another run\n");
                    stream_close(other);
                }
                held_by_rival = read_file(target);
            }
            return key;
        };
    }
    const std::size_t after_run = k.size();

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.size_limit) {
        rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const int status = run(k);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bar_message(screen_at(after_run)), c.bar);

    // Nothing else in the folder: no temporary file is left.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{target_name, std::filesystem::path(link).filename().string()}));
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), target_name);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const std::string now = read_file(target);
    if (c.rival) {
        EXPECT_EQ(held_by_rival, RIVAL);
    }
    if (!c.replaced) {
        EXPECT_EQ(now, OLD);
    } else if (is_pdf(target_name)) {
        EXPECT_EQ(now.rfind("%PDF-", 0), 0u);
        EXPECT_NE(now.find("%%EOF"), std::string::npos);
    } else {
        const char* driver = c.driver_item == ITEM_SCREEN ? "screen" : "plain";
        EXPECT_EQ(now, repeated(golden_page(driver, "master_clue"), c.pages));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedNames,
    ::testing::Values(NameCase{"link_whole", "target.prn", ITEM_PLAIN, 2, false, false, true, ""},
                      NameCase{"link_size_limit", "target.prn", ITEM_PLAIN, 9999, true, false, false, OUTPUT_ERROR},
                      NameCase{"link_pdf_whole", "target.pdf", ITEM_PLAIN, 2, false, false, true, ""},
                      NameCase{"link_pdf_no_pages", "target.pdf", ITEM_PLAIN, 0, false, false, false, ""},
                      NameCase{"link_pdf_size_limit", "target.pdf", ITEM_PLAIN, 3, true, false, false, OUTPUT_ERROR},
                      NameCase{"another_run_meanwhile", "target.prn", ITEM_SCREEN, 2, false, true, true, ""}),
    [](const ::testing::TestParamInfo<NameCase>& param_info) { return std::string(param_info.param.name); });

// Another user's link higher up the name, in a sticky folder anyone may
// write: the menus refuse it and root's folder gets no file.
class SharedFolderLink : public ProgramTest {
protected:
    TempDir dir;
};

TEST_F(SharedFolderLink, AnotherUsersLinkHigherUpIsRefusedInTheMenus) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user's need root";
    const std::string shared = dir.path + "/shared";
    const std::string secret = dir.path + "/private/secret";
    std::filesystem::create_directories(dir.path + "/private");
    ASSERT_EQ(::chmod((dir.path + "/private").c_str(), 0700), 0);
    std::ofstream(secret) << OLD;
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::filesystem::create_symlink(dir.path + "/private", shared + "/evil");
    ASSERT_EQ(::lchown((shared + "/evil").c_str(), 65534, 65534), 0);
    for (const char* name : {"/evil/secret", "/evil/new.prn"}) {
        SCOPED_TRACE(name);
        const auto k = keys({{kb::ENTER},
                             setup_keys(ITEM_DISK_FILE, ITEM_PLAIN),
                             set_pages(1),
                             choose(MENU_PRINT),
                             file_name(shared + name)});
        EXPECT_EQ(run(keys({k, choose(MENU_PAGES), {kb::ESCAPE}})), 0);
        EXPECT_EQ(bar_message(screen_at(k.size()))
                      .rfind("Another user's symbolic link in a shared folder is not followed", 0),
                  0u);
        EXPECT_EQ(read_file(secret), OLD);
        EXPECT_FALSE(std::filesystem::exists(dir.path + "/private/new.prn"));
    }
}

}  // namespace
}  // namespace casepad::test
