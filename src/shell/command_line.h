// The program's command line: the display chosen without asking, a data folder, help, version.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "game/version.h"

namespace quindle {

struct CommandLine {
    enum class Action { Play, Help, Version, Wrong };
    Action action = Action::Play;
    int displayDepth = -1;   // -1: ask the start-up questions; 0 a window; 16 or 32 full screen
    std::string dataFolder;  // from --data, "" when not given
    bool verbose = false;    // --verbose: the renderer and audio driver named on standard error
    // Online battles: --host [PORT], --join [HOST[:PORT]], --delay TICKS, --meeting-server
    // HOST[:PORT] (over the settings file's) and --meeting-ca FILE; the paths are the shell's.
    OnlineSettings online;
    std::string replayFile;  // from --replay: show this network round instead of playing
    std::string problem;     // what was wrong, for Action::Wrong
};

// Reads the arguments after the program's name. The last display option given wins.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage text, for --help and after a wrong argument; name is how the program was called.
std::string usageText(const std::string& name);
// What --version prints: "Quindle 1.0.0" and a new line.
std::string versionLine();

}  // namespace quindle
