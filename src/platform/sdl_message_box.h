// The game's questions and error boxes on SDL's message box.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace quindle {

// Yes, No and Cancel over text whose lines are separated by carriage returns: 1 Yes, 0 No, -1
// Cancel or closed. Nothing when no box could be shown, with the reason in error and on
// standard error.
std::optional<int> askYesNoCancelBox(SDL_Window* window, const std::string& title,
                                     const std::string& text, std::string& error);

// An error box over the window, and the same line on standard error.
// The line always goes to standard error; the box only where a display could be opened.
void showErrorBox(SDL_Window* window, const std::string& title, const std::string& text,
                  bool canShow);

}  // namespace quindle
