// Tables of cases, the one shape of every table-driven test: what goes in,
// what should come out, and a name for listings and failure messages.  And
// the comparing and printing of the program's own records, so that an
// EXPECT_EQ on them names every field when it fails.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/screen_model.h"
#include "printers/lp_status.h"
#include "terminal/attribute_colours.h"
#include "platform/cp437.h"
#include "terminal/key_decoder.h"

namespace casepad {

namespace test {

template <typename In, typename Want>
struct Case {
    In in;
    Want want;
    const char* name = nullptr;  // nullptr: the case is named by what goes in
};

template <typename In, typename Want>
std::ostream& operator<<(std::ostream& os, const Case<In, Want>& c) {
    return c.name != nullptr ? os << c.name : os << ::testing::PrintToString(c.in);
}

template <typename In, typename Want>
void PrintTo(const Case<In, Want>& c, std::ostream* os) {
    *os << c;
}

// A rectangle of the screen, as the toolkit's calls take it.
struct Rect {
    std::int16_t top, left, bottom, right;
};
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.top << "," << r.left << " to " << r.bottom << "," << r.right;
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    PrintTo(r, &os);
    return os;
}

}  // namespace test

inline bool operator==(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }
inline void PrintTo(const Cell& c, std::ostream* os) { *os << "char " << int{c.ch} << " attr " << int{c.attr}; }

inline void PrintTo(ColourMode m, std::ostream* os) {
    *os << (m == ColourMode::SIXTEEN ? "16 colours" : m == ColourMode::EIGHT ? "8 colours" : "no colours");
}

inline bool operator==(const CellColours& a, const CellColours& b) {
    return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold && a.reverse == b.reverse &&
           a.blink == b.blink;
}
inline void PrintTo(const CellColours& c, std::ostream* os) {
    *os << "fg " << c.foreground << " bg " << c.background << (c.bold ? " bold" : "") << (c.reverse ? " reverse" : "")
        << (c.blink ? " blink" : "");
}

inline bool operator==(const NarrowGlyph& a, const NarrowGlyph& b) { return a.ascii == b.ascii && a.acs == b.acs; }
inline void PrintTo(const NarrowGlyph& g, std::ostream* os) {
    *os << "'" << g.ascii << "' acs " << static_cast<int>(g.acs);
}

inline bool operator==(const DecodedKey& a, const DecodedKey& b) { return a.length == b.length && a.key == b.key; }
inline void PrintTo(const DecodedKey& d, std::ostream* os) {
    *os << d.length << " bytes, key 0x" << std::hex << d.key << std::dec;
}

inline bool operator==(const LpAnswer& a, const LpAnswer& b) {
    return a.print_device == b.print_device && a.status == b.status;
}
inline void PrintTo(const LpAnswer& a, std::ostream* os) {
    *os << (a.print_device ? "print device" : "no print device") << ", status 0x" << std::hex << int{a.status}
        << std::dec;
}

}  // namespace casepad
