// The keyboard service (interrupt 16h): a blocking read of one key word
// (platform/keys.h) from whatever the machine's keys come from.
#pragma once

#include <cstdint>

namespace casepad {

struct KeySource {
    virtual ~KeySource() = default;
    // Blocks until a key is pressed and returns its key word.
    virtual std::uint16_t next_key() = 0;
};

// The installed key source, never nullptr: without one of the machine's,
// the null key source, whose every key is Escape, so that every screen unwinds.
KeySource* current_key_source();

// Shows the screen, then waits for a key; the key word.
std::uint16_t keyboard_wait_key();

}  // namespace casepad
