// Message boxes: the three-way question and the error box.
#include "platform/sdl_message_box.h"

#include <cstdio>

namespace quindle {

namespace {
// Lines of the game's questions are separated by carriage returns; SDL's box wants \n.
std::string withNewlines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

std::optional<int> askYesNoCancelBox(SDL_Window* window, const std::string& title,
                                     const std::string& text, std::string& error) {
#ifdef __EMSCRIPTEN__
    // A page has no modal box to ask with, and its picture is a canvas in the page: the answer
    // is No, which plays in a window (the page's full-screen button is the other way).
    (void)window, (void)title, (void)text, (void)error;
    return 0;
#endif
    const std::string message = withNewlines(text);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {0, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, -1, "Cancel"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = window;
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = 3;
    box.buttons = buttons;
    int answer = -1;  // also what a box closed by the window manager reports
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        error = std::string("cannot ask: ") + SDL_GetError();
        return std::nullopt;
    }
    return answer == 1 || answer == 0 ? answer : -1;
}

void showErrorBox(SDL_Window* window, const std::string& title, const std::string& text,
                  bool canShow) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
#ifdef __EMSCRIPTEN__
    canShow = false;  // the line above reaches the page, which shows it
#endif
    if (!canShow) return;  // the line above is all that can be shown
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), withNewlines(text).c_str(),
                             window);
}

}  // namespace quindle
