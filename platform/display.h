// Where the screen model becomes visible.  The real program installs the
// ncurses terminal; tests install nothing and read the model directly.
#pragma once

namespace casepad {

struct ScreenModel;

struct Display {
    virtual ~Display() = default;
    // Make the terminal show the model now.
    virtual void present(const ScreenModel& model) = 0;
    virtual void bell() = 0;
    // The terminal changed its size since the last present: the screen must
    // be drawn again even when the model is unchanged.
    virtual bool resized() { return false; }
};

void set_display(Display* display);
Display* current_display();

// Called before the program blocks for a key.
void display_present();
// Called while output goes to a slow device; redraws at most a few times a second.
void display_present_throttled();

}  // namespace casepad
