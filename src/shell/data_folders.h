// Where the game finds its pictures and sounds, and where it then keeps its save file.
#pragma once

#include <string>
#include <vector>

namespace quindle {

// What the search looks at; every folder is a plain path, "" when there is none.
struct FolderSearch {
    std::string workingFolder = ".";
    std::string dataOption;           // --data DIR
    std::string binaryFolder;         // the folder the running binary is in
    std::string installedFromBinary;  // the installed data folder, relative to binaryFolder
    std::string installedPath;        // the installed data folder configured at build time
    std::string xdgDataHome;          // $XDG_DATA_HOME
    std::string xdgStateHome;         // $XDG_STATE_HOME
    std::string xdgConfigHome;        // $XDG_CONFIG_HOME
    std::string home;                 // $HOME
};

struct GameFolders {
    bool found = false;
    std::string dataFolder;          // "" for the working directory, else ending in '/'
    std::string savePath;            // "save.qdl", or the one in the player's data folder
    std::vector<std::string> tried;  // the folders looked at, in order, for a message
    // The last address joined in an online battle: always in the player's state folder,
    // $XDG_STATE_HOME/quindle/ or ~/.local/state/quindle/; "" with no home at all.
    std::string lastAddressPath;
    // The player's settings file (the meeting server), $XDG_CONFIG_HOME/quindle/settings or
    // ~/.config/quindle/settings; "" with no home at all.
    std::string settingsPath;
    // Where online rounds' replays are kept, ending in '/'; "" keeps none.
    std::string replayFolder;
};

// The first folder that holds both Graphics/ and Audio/: the working directory (the save then
// stays beside it as save.qdl), the --data folder, the binary's own folder, the installed
// data folder (first relative to the binary, so a moved tree still works, then the configured
// path). Past the working directory the save lives in $XDG_DATA_HOME/quindle/.
GameFolders findGameFolders(const FolderSearch& search);

// The search for this process: its binary, the build's configured paths and its environment.
FolderSearch thisProgramSearch(const std::string& dataOption, const char* argv0);

}  // namespace quindle
