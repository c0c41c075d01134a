// Input on SDL: key presses and held keys by virtual-key code, focus changes, and the joypads.
#pragma once

#include <SDL.h>

#include "platform/input_state.h"
#include "platform/sdl_joypads.h"

namespace quindle {

class SdlInput {
public:
    // Starts SDL's game-controller service and opens the pads already attached. Without it the
    // game sees no pads.
    void open();
    void close() { joypads_.closeAll(); }

    // Takes one event from the queue: keys, focus, pads. Others are ignored; the window's
    // close button among them, since the game ends only from its title screen.
    void handle(const SDL_Event& event);

    // The open pads' latest changes into SDL's queue, without asking the display for its
    // events. Without a pad there is nothing to read: SDL's update would only look for new
    // devices, a few system calls that a full pump of the events does anyway.
    void updateJoypads() {
        if (joypadsReady_ && joypads_.anyOpen()) SDL_GameControllerUpdate();
    }
    InputState& state() { return input_; }
    float axisX(int port) const { return joypads_.axisX(port); }
    float axisY(int port) const { return joypads_.axisY(port); }
    int countJoypads() { return joypadsReady_ ? joypads_.enumerate(input_) : 0; }

private:
    bool joypadsReady_ = false;
    InputState input_;
    SdlJoypads joypads_;
};

}  // namespace quindle
