// The address a discovery child sends back, taken as outside input.
#include <gtest/gtest.h>

#include <string>

#include "printers/network_printer_uri.h"

namespace casepad {
namespace {

TEST(NetworkPrinterUri, OnlyAnIppPrintersAddressIsTaken) {
    struct Case {
        std::string answer;
        bool taken;
    };
    const Case cases[] = {
        {"ipps://Office%20Printer._ipps._tcp.local/", true},
        {"ipp://Office._ipp._tcp.local/?uuid=3a260f68-84c0-3391-6692-e6c2db0cc6bb", true},
        {"ipp://printer.example:631/ipp/print", true},
        {"ipp://192.0.2.7/ipp/print", true},
        {"ipp://[2001:db8::7]:8631/ipp/print", true},
        {"ipp://[::1]", true},
        {"ipp://printer", true},
        {"", false},
        {"ipp://", false},
        {"ipp:///ipp/print", false},
        {"ipp://:631/ipp/print", false},
        {"socket://192.0.2.7:9100", false},
        {"file:///etc/shadow", false},
        {"IPP://printer/ipp/print", false},
        {"ipp://user:secret@printer/ipp/print", false},
        {"ipp://printer:0/ipp/print", false},
        {"ipp://printer:65536/ipp/print", false},
        {"ipp://printer:123456/ipp/print", false},
        {"ipp://printer:/ipp/print", false},
        {"ipp://printer:63a1/ipp/print", false},
        {"ipp://[2001:db8::7/ipp/print", false},
        {"ipp://[]/ipp/print", false},
        {"ipp://[fe80::1%25eth0]/ipp/print", false},
        {"ipp://printer?x", false},
        {"ipp://printer/ipp/print\n", false},
        {"ipp://printer/ipp print", false},
        {"ipp://printer/ipp/\x1b[2J", false},
        {std::string("ipp://printer/\0x", 16), false},
        {"ipp://printer/\xc3\xa9", false},
        {"ipp://print$er/ipp/print", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(network_printer_uri(c.answer).has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(network_printer_uri(c.answer), c.answer);
        }
    }
}

TEST(NetworkPrinterUri, NoLongerThanLibcupsTakes) {
    const std::string start = "ipp://printer/";
    EXPECT_TRUE(network_printer_uri(start + std::string(NETWORK_URI_LIMIT - start.size(), 'a')).has_value());
    EXPECT_FALSE(network_printer_uri(start + std::string(NETWORK_URI_LIMIT - start.size() + 1, 'a')).has_value());
}

}  // namespace
}  // namespace casepad
