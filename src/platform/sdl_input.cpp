// SDL's keyboard, focus and joypad events turned into the game's input state.
#include "platform/sdl_input.h"

#include "platform/sdl_keymap.h"

namespace quindle {

void SdlInput::open() {
    joypadsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (joypadsReady_) joypads_.openAttached();
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (!e.key.repeat)  // holding a key is one press
                input_.keyWentDown(virtualKeyFor(e.key.keysym.scancode, e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input_.keyWentUp(virtualKeyFor(e.key.keysym.scancode, e.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                input_.flush();
            break;
        case SDL_TEXTINPUT:
            input_.textTyped(e.text.text);
            break;
        case SDL_QUIT:
            break;  // the game ends only from its title screen
        default:
            joypads_.handle(e, input_);
            break;
    }
}

}  // namespace quindle
