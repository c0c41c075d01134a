// Joypads on SDL: game controllers through SDL's mapping (button 0 the south face button, the
// left stick and the d-pad as axes), raw joysticks where no mapping exists, tracked by instance
// id across hotplug.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/input_state.h"

namespace quindle {

class SdlJoypads {
public:
    ~SdlJoypads();
    // Opens the pads attached at start-up, each on the first free port.
    void openAttached();
    // Device arrivals and removals and button presses; presses are counted in input.
    void handle(const SDL_Event& event, InputState& input);
    // Hands the ports out again in SDL's device order (port 0 the first pad found) and returns
    // the number of pads.
    int enumerate(InputState& input);
    float axisX(int port) const;
    float axisY(int port) const;
    bool anyOpen() const {
        for (const Pad& pad : ports_)
            if (pad.joystick) return true;
        return false;
    }
    void closeAll();

private:
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;
        SDL_Joystick* joystick = nullptr;  // the controller's own, or a raw joystick
    };
    int portOf(SDL_JoystickID id) const;
    void open(int deviceIndex);
    void close(int port);
    float axis(int port, bool vertical) const;
    std::array<Pad, InputState::portCount> ports_{};
};

}  // namespace quindle
