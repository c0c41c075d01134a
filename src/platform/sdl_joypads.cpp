// Game controllers and raw joysticks, their ports, buttons and axes.
#include "platform/sdl_joypads.h"

#include <algorithm>
#include <vector>

namespace quindle {

namespace {
// Holds attached pads in a fixed array of ports and turns SDL events and device state into
// per-port presses and axis values. Device events open or close a slot, button events are matched
// to a port by instance id and counted in the InputState passed in, while axes are read straight
// from SDL on request. A slot counts as taken when its joystick pointer is set, whether or not a
// controller mapping was found.
constexpr float axisFull = 32767.0f;

// Sint16 reaches -32768, which divides to slightly below -1, so the clamp keeps both ends exact.
float normalised(Sint16 raw) { return std::clamp(static_cast<float>(raw) / axisFull, -1.0f, 1.0f); }
}  // namespace

SdlJoypads::~SdlJoypads() { closeAll(); }

int SdlJoypads::portOf(SDL_JoystickID id) const {
    // Empty slots are skipped because their id is -1, the value SDL also gives for an invalid
    // device; without the pointer test that would match a free port.
    for (int port = 0; port < InputState::portCount; ++port)
        if (ports_[static_cast<size_t>(port)].joystick &&
            ports_[static_cast<size_t>(port)].id == id)
            return port;
    return -1;
}

void SdlJoypads::open(int deviceIndex) {
    // A mapped pad is announced both as a joystick and as a controller, so the second arrival must
    // not take another port.
    if (portOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return;
    auto free = std::find_if(ports_.begin(), ports_.end(),
                             [](const Pad& p) { return p.joystick == nullptr; });
    if (free == ports_.end()) return;
    Pad pad;
    if (SDL_IsGameController(deviceIndex)) {
        pad.controller = SDL_GameControllerOpen(deviceIndex);
        if (pad.controller) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
    }
    // Also reached when the controller could not be opened, so the pad still works as a raw
    // joystick.
    if (!pad.joystick) pad.joystick = SDL_JoystickOpen(deviceIndex);
    if (!pad.joystick) return;
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    *free = pad;
}

void SdlJoypads::close(int port) {
    Pad& pad = ports_[static_cast<size_t>(port)];
    // Closing a controller releases the joystick it owns, so only one of the two handles may be
    // closed.
    if (pad.controller)
        SDL_GameControllerClose(pad.controller);
    else if (pad.joystick)
        SDL_JoystickClose(pad.joystick);
    pad = Pad{};
}

void SdlJoypads::closeAll() {
    for (int port = 0; port < InputState::portCount; ++port) close(port);
}

void SdlJoypads::openAttached() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

void SdlJoypads::handle(const SDL_Event& event, InputState& input) {
    switch (event.type) {
        case SDL_JOYDEVICEADDED:
        case SDL_CONTROLLERDEVICEADDED:
            // On arrival, which is a device index; on removal it is an instance id, hence the port
            // lookup there.
            open(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMOVED: {
            int port = portOf(event.jdevice.which);
            if (port >= 0) {
                close(port);
                input.clearPort(port);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            int port = portOf(event.cbutton.which);
            if (port >= 0) input.buttonWentDown(port, event.cbutton.button);
            break;
        }
        case SDL_JOYBUTTONDOWN: {
            // A mapped pad reports its presses as controller buttons; its raw numbers differ.
            int port = portOf(event.jbutton.which);
            if (port >= 0 && !ports_[static_cast<size_t>(port)].controller)
                input.buttonWentDown(port, event.jbutton.button);
            break;
        }
        default:
            break;
    }
}

int SdlJoypads::enumerate(InputState& input) {
    // These copies serve only for comparison at the end; their handles may be closed by then.
    std::array<Pad, InputState::portCount> before = ports_;
    std::vector<SDL_JoystickID> order;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        open(i);
        order.push_back(SDL_JoystickGetDeviceInstanceID(i));
    }
    std::array<Pad, InputState::portCount> after{};
    size_t next = 0;
    for (SDL_JoystickID id : order) {
        int port = portOf(id);
        if (port < 0 || next >= after.size()) continue;
        after[next++] = ports_[static_cast<size_t>(port)];
        // Emptying the slot hands the open pad over to after, so the closing loop below leaves it
        // alone. With A and B on ports 0 and 1 and device order B, A, the result is B, A and both
        // ports lose their pending presses.
        ports_[static_cast<size_t>(port)] = Pad{};
    }
    for (int port = 0; port < InputState::portCount; ++port) close(port);  // gone meanwhile
    ports_ = after;
    for (int port = 0; port < InputState::portCount; ++port)
        if (before[static_cast<size_t>(port)].id != ports_[static_cast<size_t>(port)].id ||
            before[static_cast<size_t>(port)].joystick !=
                ports_[static_cast<size_t>(port)].joystick)
            input.clearPort(port);  // a press belongs to the pad, not the port
    return static_cast<int>(next);
}

float SdlJoypads::axis(int port, bool vertical) const {
    if (port < 0 || port >= InputState::portCount) return 0;
    const Pad& pad = ports_[static_cast<size_t>(port)];
    if (!pad.joystick) return 0;
    if (pad.controller) {
        auto low = vertical ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        auto high = vertical ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        // The d-pad overrides the stick, and up or left wins if both directions are held. Up is
        // -1, matching SDL's downward-growing Y axis.
        if (SDL_GameControllerGetButton(pad.controller, low)) return -1;
        if (SDL_GameControllerGetButton(pad.controller, high)) return 1;
        return normalised(SDL_GameControllerGetAxis(
            pad.controller, vertical ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_LEFTX));
    }
    // A centred hat falls through to the stick axes.
    if (SDL_JoystickNumHats(pad.joystick) > 0) {
        Uint8 hat = SDL_JoystickGetHat(pad.joystick, 0);
        if (hat & (vertical ? SDL_HAT_UP : SDL_HAT_LEFT)) return -1;
        if (hat & (vertical ? SDL_HAT_DOWN : SDL_HAT_RIGHT)) return 1;
    }
    const int index = vertical ? 1 : 0;
    // Vertical needs a second axis: a device with one axis reads 0 here.
    if (SDL_JoystickNumAxes(pad.joystick) <= index) return 0;
    return normalised(SDL_JoystickGetAxis(pad.joystick, index));
}

float SdlJoypads::axisX(int port) const { return axis(port, false); }
float SdlJoypads::axisY(int port) const { return axis(port, true); }

}  // namespace quindle
