// Finding the game's pictures and sounds wherever it was built, unpacked or installed.
#include "shell/data_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quindle {

namespace fs = std::filesystem;

namespace {

// Decides which folder the pictures and sounds are read from and where the player's own files go.
// The search works on the values in a FolderSearch, which thisProgramSearch fills from the
// process, the build and the environment, so it can also be run on made-up ones. The player's
// paths are worked out first; then the folders are tried in order until one holds the game's
// files.
bool holdsGameFiles(const std::string& folder) {
    // With an error code these calls do not throw: a folder that is missing or cannot be examined
    // just counts as not holding the files.
    std::error_code ec;
    return fs::is_directory(fs::path(folder) / "Graphics", ec) &&
           fs::is_directory(fs::path(folder) / "Audio", ec);
}

std::string withSlash(std::string folder) {
    // An empty name would become "/", the root, so callers check for empty first.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The player's data folder as the XDG base directories have it: a relative XDG_DATA_HOME is
// ignored, as the standard asks.
std::string saveFolder(const FolderSearch& search) {
    if (!search.xdgDataHome.empty() && search.xdgDataHome[0] == '/') {
        return withSlash(search.xdgDataHome) + "quindle/";
    }
    // A home of "/home/player" gives "/home/player/.local/share/quindle/".
    if (!search.home.empty()) return withSlash(search.home) + ".local/share/quindle/";
    return "";
}

// The player's state folder, likewise.
std::string stateFolder(const FolderSearch& search) {
    if (!search.xdgStateHome.empty() && search.xdgStateHome[0] == '/') {
        return withSlash(search.xdgStateHome) + "quindle/";
    }
    if (!search.home.empty()) return withSlash(search.home) + ".local/state/quindle/";
    return "";
}

// The player's configuration folder, likewise.
std::string configFolder(const FolderSearch& search) {
    if (!search.xdgConfigHome.empty() && search.xdgConfigHome[0] == '/') {
        return withSlash(search.xdgConfigHome) + "quindle/";
    }
    if (!search.home.empty()) return withSlash(search.home) + ".config/quindle/";
    return "";
}

// An unset variable and an empty one both come back as "", which the search takes as none.
std::string envOr(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

GameFolders findGameFolders(const FolderSearch& search) {
    GameFolders result;
    // These paths do not depend on where the pictures are, so they are filled in before the early
    // returns below.
    const std::string state = stateFolder(search);
    if (!state.empty()) result.lastAddressPath = state + "last-address";
    if (const std::string config = configFolder(search); !config.empty()) {
        result.settingsPath = config + "settings";
    }
    if (const std::string data = saveFolder(search); !data.empty()) {
        result.replayFolder = data + "replays/";
    }
    result.tried.push_back(search.workingFolder);
    // A match here ends the search before --data is considered. dataFolder stays "", so the files
    // are opened relative to the working directory.
    if (holdsGameFiles(search.workingFolder)) {
        result.found = true;
        result.savePath = "save.qdl";
        return result;
    }
    std::vector<std::string> candidates;
    if (!search.dataOption.empty()) candidates.push_back(search.dataOption);
    if (!search.binaryFolder.empty()) {
        candidates.push_back(search.binaryFolder);
        if (!search.installedFromBinary.empty()) {
            // The parts are joined as text and ".." is left in: "/opt/game/bin" and "../share"
            // give "/opt/game/bin/../share".
            candidates.push_back(withSlash(search.binaryFolder) + search.installedFromBinary);
        }
    }
    if (!search.installedPath.empty()) candidates.push_back(search.installedPath);
    for (const std::string& folder : candidates) {
        result.tried.push_back(folder);
        if (holdsGameFiles(folder)) {
            result.found = true;
            result.dataFolder = withSlash(folder);
            // With no home to keep it in, the save stays in the working directory.
            const std::string keep = saveFolder(search);
            result.savePath = keep.empty() ? "save.qdl" : keep + "save.qdl";
            return result;
        }
    }
    // Nothing matched: found is false and tried lists every folder looked at.
    return result;
}

FolderSearch thisProgramSearch(const std::string& dataOption, const char* argv0) {
    FolderSearch search;
    search.dataOption = dataOption;
    std::error_code ec;
    fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    // Without the link, argv0 helps only if it has a slash. A bare name was looked up through
    // PATH, and making it absolute would wrongly place it in the working directory.
    if (ec && argv0 && std::string(argv0).find('/') != std::string::npos) {
        binary = fs::absolute(argv0, ec);
    }
    if (!binary.empty()) search.binaryFolder = binary.parent_path().string();
    search.installedFromBinary = QUINDLE_DATA_FROM_BINARY;
    search.installedPath = QUINDLE_INSTALLED_DATA;
    search.xdgDataHome = envOr("XDG_DATA_HOME");
    search.xdgStateHome = envOr("XDG_STATE_HOME");
    search.xdgConfigHome = envOr("XDG_CONFIG_HOME");
    search.home = envOr("HOME");
    return search;
}

}  // namespace quindle
