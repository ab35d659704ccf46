// Loading a library on first use: the table bound, and the reason told when
// it cannot be: missing, incomplete, or too little memory to map it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/shared_library.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CASEPAD_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CASEPAD_TEST_ASAN 1
#endif

namespace casepad {
namespace {

using Cosine = double (*)(double);

TEST(SharedLibrary, BindsTheFunctionsOfALibrary) {
    Cosine cosine = nullptr;
    const LibraryFault fault =
        library_load("libm.so.6", [&cosine](void* handle) { return library_bind(handle, "cos", cosine); });
    ASSERT_EQ(fault, LibraryFault::none);
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibrary, SaysWhyItCannotLoad) {
    LibraryFault fault = LibraryFault::none;
    EXPECT_EQ(library_open("libcasepad-nowhere.so.1", &fault), nullptr);
    EXPECT_EQ(fault, LibraryFault::missing);

    Cosine missing = nullptr;
    EXPECT_EQ(library_load("libm.so.6",
                           [&missing](void* handle) { return library_bind(handle, "casepad_nowhere", missing); }),
              LibraryFault::incomplete);
    EXPECT_EQ(missing, nullptr);
}

// The process's mapped size now, in bytes.
long long mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * ::sysconf(_SC_PAGESIZE);
}

// The fault of loading `library` in a child, whose address space has room
// for `room` bytes beyond what it holds (0: no limit).
int fault_in_child(const char* library, long long room) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (room > 0) {
            const rlimit limit{static_cast<rlim_t>(mapped_bytes() + room), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(90);
        }
        LibraryFault fault = LibraryFault::none;
        library_open(library, &fault);
        ::_exit(static_cast<int>(fault));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A library not loaded yet (and those it needs) cannot be mapped in a
// child with little room: that is what is said, not that it is missing.
TEST(SharedLibrary, TooLittleMemoryIsNotAMissingLibrary) {
#if defined(CASEPAD_TEST_ASAN)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs the address space";
#endif
    const char* const library = "libcairo.so.2";
    if (fault_in_child(library, 0) != static_cast<int>(LibraryFault::none))
        GTEST_SKIP() << library << " is not installed";
    EXPECT_EQ(fault_in_child(library, 256 * 1024), static_cast<int>(LibraryFault::no_memory));
}

}  // namespace
}  // namespace casepad
