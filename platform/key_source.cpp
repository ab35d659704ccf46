#include "platform/key_source.h"

#include "platform/display.h"
#include "platform/keys.h"

namespace casepad {

namespace {
KeySource* installed = nullptr;
}  // namespace

void set_key_source(KeySource* source) { installed = source; }
KeySource* current_key_source() { return installed; }

std::uint16_t keyboard_wait_key() {
    display_present();
    return installed ? installed->next_key() : kb::ESCAPE;
}

}  // namespace casepad
