// Where the screen model becomes visible.  The real program installs the
// ncurses terminal (platform/machine.h); tests leave the null display in
// place and read the model directly.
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
    // The terminal may no longer show what was drawn (a print run's output
    // can be the terminal itself): every cell is drawn again next time.
    virtual void repaint() {}
};

// The installed display (the null display, which shows nothing, when the
// machine has none), never nullptr.
Display* current_display();

// Called before the program blocks for a key: the model shown, and the
// bells it sounded since the last time rung.
void display_present();
// Called while output goes to a slow device; redraws at most a few times a second.
void display_present_throttled();
// What the terminal shows is not to be trusted; the next present draws it whole.
void display_repaint();

}  // namespace casepad
