/*
 * Holds the installed key source and couples each wait for a key with a screen update.
 */
#include "platform/key_source.h"

#include "platform/display.h"
#include "platform/keys.h"
#include "platform/machine_internal.h"

namespace casepad {

namespace {

struct NullKeySource final : KeySource {
    std::uint16_t next_key() override { return kb::ESCAPE; }
};

NullKeySource null_keys;
KeySource* installed = &null_keys;

}  // namespace

// The source is not owned here, so it must outlive its installation.
void set_key_source(KeySource* source) { installed = source != nullptr ? source : &null_keys; }
KeySource* current_key_source() { return installed; }

std::uint16_t keyboard_wait_key() {
    display_present();
    return installed->next_key();
}

}  // namespace casepad
