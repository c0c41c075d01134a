// The program's entry point: the real platform, one Game, runGame.
#include "platform/sdl_platform.h"
#include "shell/game.h"
#include "shell/startup.h"

int main() {
    auto platform = quindle::createSdlPlatform();
    quindle::Game game(*platform);
    quindle::runGame(game);
}
