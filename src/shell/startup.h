// Start-up: the display questions, the assets, the splash; and runGame, which never returns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
namespace quindle {
[[noreturn]] void runGame(Game& game);
// What is wrong with a replay file's bytes, as one line, or "" for a replay this game shows.
std::string checkReplayFile(const std::vector<uint8_t>& bytes);
// Opens the display (a window unless full screen was chosen), loads the assets and shows the
// replay, then ends the program with status 0.
[[noreturn]] void runReplay(Game& game, const std::vector<uint8_t>& bytes);
void askDisplayMode(Game& game);
// Loads the whole catalogue; a missing or broken file ends the program with status 1 after
// naming the file.
void loadAssets(Game& game);
void showSplash(Game& game);
// The last picture of a platform whose picture stays after the program ends (a web page).
void showFarewell(Game& game);
}  // namespace quindle
