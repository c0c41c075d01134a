// Start-up (to be filled in).
#include "shell/startup.h"

namespace quindle {

void runGame(Game& game) { game.platform.endProgram(0); }
void askDisplayMode(Game&) {}
void loadAssets(Game&) {}
void showSplash(Game&) {}

}  // namespace quindle
