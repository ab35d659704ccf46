// A host name's address within a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "printers/host_address.h"

namespace casepad {
namespace {

using Clock = std::chrono::steady_clock;

const auto SOON = [] { return Clock::now() + std::chrono::seconds(20); };

TEST(HostAddress, NumericAddressIsItself) {
    EXPECT_EQ(host_address("127.0.0.1", SOON()), "127.0.0.1");
    EXPECT_EQ(host_address("::1", SOON()), "::1");
    // A numeric one needs no look-up, so no time either.
    EXPECT_EQ(host_address("127.0.0.1", Clock::now()), "127.0.0.1");
}

TEST(HostAddress, NameIsLookedUp) {
    const std::optional<std::string> address = host_address("localhost", SOON());
    ASSERT_TRUE(address.has_value());
    EXPECT_TRUE(*address == "127.0.0.1" || *address == "::1") << *address;
}

TEST(HostAddress, NothingForNoNameOrNoTime) {
    EXPECT_EQ(host_address("", SOON()), std::nullopt);
    EXPECT_EQ(host_address("no-such-host.invalid", SOON()), std::nullopt);
    // A name that is not numeric gets no look-up once the deadline has passed.
    EXPECT_EQ(host_address("localhost", Clock::now() - std::chrono::seconds(1)), std::nullopt);
}

}  // namespace
}  // namespace casepad
