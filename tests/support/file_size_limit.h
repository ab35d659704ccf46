// Runs under a limit on the size of the files a run may write.
#pragma once

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>

namespace casepad::test {

// Runs `body` with files held to `bytes` (SIGXFSZ ignored, so a write past
// the limit fails with EFBIG), then lifts the limit again.
template <typename Body>
void with_file_size_limit(rlim_t bytes, Body body) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    body();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
}

}  // namespace casepad::test
