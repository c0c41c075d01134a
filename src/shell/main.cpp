// The program's entry point: the command line, the game's folders, the real platform, one
// Game, runGame (which never returns).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game.h"
#include "online/replay_file.h"
#include "platform/file_io.h"
#include "platform/sdl_platform.h"
#include "shell/command_line.h"
#include "shell/data_folders.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    using quindle::CommandLine;
    // Everything the command line decides is settled before any window or box opens.
    const std::string name = argc > 0 && argv[0] ? argv[0] : "quindle";
    const CommandLine line =
        quindle::parseCommandLine(std::vector<std::string>(argv + (argc > 0), argv + argc));
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(quindle::usageText(name).c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs(quindle::versionLine().c_str(), stdout);
            return 0;
        case CommandLine::Action::Wrong:
            std::fprintf(stderr, "%s: %s\n%s", name.c_str(), line.problem.c_str(),
                         quindle::usageText(name).c_str());
            return 2;
        case CommandLine::Action::Play:
            break;
    }

    const quindle::GameFolders folders =
        quindle::findGameFolders(quindle::thisProgramSearch(line.dataFolder, argv[0]));
    if (!folders.found) {
        std::string tried;
        for (const std::string& folder : folders.tried)
            tried += (tried.empty() ? "" : ", ") + folder;
        std::fprintf(stderr,
                     "Quindle: its pictures and sounds (Graphics/ and Audio/) are in none of: %s\n",
                     tried.c_str());
        return 1;
    }

    // A replay file is judged whole before the platform starts, so a bad one costs one line.
    std::vector<uint8_t> replay;
    if (!line.replayFile.empty()) {
        std::string problem;
        if (!quindle::isRegularFilePath(line.replayFile) ||
            !quindle::readWholeFile(line.replayFile, replay, problem,
                                    quindle::online::maxReplayBytes + 1)) {
            problem = "cannot be read" + (problem.empty() ? "" : ": " + problem);
        } else {
            problem = quindle::checkReplayFile(replay);
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "Quindle: %s: %s\n", line.replayFile.c_str(), problem.c_str());
            return 1;
        }
    }

    auto platform = quindle::createSdlPlatform(line.verbose);
    if (!platform) {
        std::fprintf(stderr, "Quindle: the platform services could not be started\n");
        return 1;
    }
    quindle::Game game(*platform);
    game.launch.dataFolder = folders.dataFolder;
    game.launch.savePath = folders.savePath;
    game.launch.displayDepth = line.displayDepth;
    game.launch.verbose = line.verbose;
    game.launch.online = line.online;
    game.launch.online.settingsPath = folders.settingsPath;
    game.launch.online.lastAddressPath = folders.lastAddressPath;
    game.launch.replayFolder = folders.replayFolder;
#ifdef QUINDLE_TEST_HOOKS
    // Only a build with the tests reads it: the real game's tests meet a game of another
    // version by starting this one under it.
    if (const char* other = std::getenv("QUINDLE_TEST_ANNOUNCED_VERSION")) {
        game.launch.online.announcedVersion = other;
    }
#endif
    if (!replay.empty()) quindle::runReplay(game, replay);
    quindle::runGame(game);
}
