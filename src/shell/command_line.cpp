// Reading the command line, and the usage and version texts it can ask for.
#include "shell/command_line.h"

namespace quindle {

namespace {

constexpr const char* dataOption = "--data";

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    auto wrong = [&line](const std::string& problem) {
        line.action = CommandLine::Action::Wrong;
        line.problem = problem;
        return line;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (arg == "--verbose") {
            line.verbose = true;
        } else if (arg == "--window") {
            line.displayDepth = 0;
        } else if (arg == "--fullscreen" || arg == "--fullscreen=32") {
            line.displayDepth = 32;
        } else if (arg == "--fullscreen=16") {
            line.displayDepth = 16;
        } else if (arg == dataOption) {
            if (i + 1 >= args.size()) return wrong("--data needs a folder");
            line.dataFolder = args[++i];
            if (line.dataFolder.empty()) return wrong("--data needs a folder");
        } else if (arg.rfind("--data=", 0) == 0) {
            line.dataFolder = arg.substr(7);
            if (line.dataFolder.empty()) return wrong("--data needs a folder");
        } else if (arg.rfind("--fullscreen=", 0) == 0) {
            return wrong("the colour depth of --fullscreen is 16 or 32, not " + arg.substr(13));
        } else {
            return wrong("unknown argument " + arg);
        }
    }
    return line;
}

std::string usageText(const std::string& name) {
    return "Usage: " + name +
           " [--window | --fullscreen[=16|=32]] [--data DIR] [--verbose]\n"
           "Quindle, a puzzle game of stacking baggage, for one player or two.\n"
           "\n"
           "Without a display option the game asks whether to play full screen.\n"
           "  --window          play in a window, without asking\n"
           "  --fullscreen      play full screen in 32-bit colour, without asking\n"
           "  --fullscreen=16   play full screen in 16-bit colour\n"
           "  --data DIR        take the pictures and sounds from DIR (it holds Graphics/\n"
           "                    and Audio/), unless the working directory holds them\n"
           "  --verbose         name on standard error the renderer and the audio driver in\n"
           "                    use, and why they were chosen\n"
           "  --help            show this text and end\n"
           "  --version         show the version and end\n"
           "\n"
           "The save file is save.qdl in the working directory when that holds the game's\n"
           "pictures and sounds, else $XDG_DATA_HOME/quindle/save.qdl\n"
           "(~/.local/share/quindle/save.qdl when XDG_DATA_HOME is not set).\n";
}

std::string versionText() { return std::string("Quindle ") + QUINDLE_VERSION + "\n"; }

}  // namespace quindle
