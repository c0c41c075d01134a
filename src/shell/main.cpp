// The program's entry point: the real platform, one Game, runGame (which never returns).
#include <cstdio>

#include "platform/sdl_platform.h"
#include "game/game.h"
#include "shell/startup.h"

int main() {
    auto platform = quindle::createSdlPlatform();
    if (!platform) {
        std::fprintf(stderr, "Quindle: the platform services could not be started\n");
        return 1;
    }
    quindle::Game game(*platform);
    quindle::runGame(game);
}
