// Reading the command line, and the usage and version texts it can ask for.
#include "shell/command_line.h"

#if QUINDLE_ONLINE
#include "online/handshake.h"
#include "online/net_address.h"
#endif

namespace quindle {

namespace {

// Turns the arguments into one CommandLine value that says what to do, and builds the help and
// version texts as strings for the caller to print. The parser walks the arguments once from left
// to right, filling a single result, and stops at the first request for help or version or at the
// first problem. Options with a separate value move the loop's index past it, so the value is not
// read again as an option. The online options, their helpers and their usage lines exist only when
// QUINDLE_ONLINE is set.
constexpr const char* dataOption = "--data";

#if QUINDLE_ONLINE
// "--name VALUE" or "--name=VALUE"; with `optional`, a next argument that starts with '-' is
// not the value. Sets given to whether a value came, false when "--name=" had none.
bool optionValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
                 bool optional, std::string& value, bool& given) {
    // Refers to the option itself, and still does after i moves on to its value below.
    const std::string& arg = args[i];
    given = false;
    value.clear();
    // The '=' form wins over a following argument. Empty text after '=' returns false with given
    // already true, so callers test the result before they look at given.
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        given = true;
        return !value.empty();
    }
    // A value in the next argument is used up by moving i. With an optional value, "--host
    // --verbose" leaves --verbose for the caller's next pass, while a required value may start
    // with '-'.
    if (i + 1 < args.size() && !(optional && !args[i + 1].empty() && args[i + 1][0] == '-')) {
        value = args[++i];
        given = true;
        return !value.empty();
    }
    // No value came: that is fine for an optional one, with value empty and given false, and a
    // failure for a required one.
    return optional;
}

// The '=' is part of the prefix, so "--hostile" is not taken for --host.
bool isOption(const std::string& arg, const std::string& name) {
    return arg == name || arg.rfind(name + "=", 0) == 0;
}
#endif

}  // namespace

// Later options overwrite earlier ones, except that --host and --join exclude each other. Because
// the walk ends at the first help, version or problem, a wrong argument before --help is reported
// and one after it is not looked at.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Marks the shared result as wrong and returns a copy, so a branch can record the problem and
    // leave the parser in one statement. Fields set by earlier arguments stay as they are.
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
            // The length is checked before the index moves, so a --data at the very end is
            // reported instead of read past. The next argument is the folder even when it starts
            // with '-'.
            if (i + 1 >= args.size()) return wrong("--data needs a folder");
            line.dataFolder = args[++i];
            if (line.dataFolder.empty()) return wrong("--data needs a folder");
        } else if (arg == "--replay") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return wrong("--replay needs a file");
            line.replayFile = args[++i];
        } else if (arg.rfind("--replay=", 0) == 0) {
            // 9 is the length of "--replay=", so what remains is the file name alone.
            line.replayFile = arg.substr(9);
            if (line.replayFile.empty()) return wrong("--replay needs a file");
        } else if (arg.rfind("--data=", 0) == 0) {
            line.dataFolder = arg.substr(7);
            if (line.dataFolder.empty()) return wrong("--data needs a folder");
#if QUINDLE_ONLINE
        } else if (isOption(arg, "--host")) {
            std::string value;
            bool given = false;
            if (!optionValue(args, i, "--host", true, value, given)) {
                return wrong("--host= needs a port");
            }
            // Each of the two options checks for the other, so the clash is found in either order.
            // Repeating the same option is allowed.
            if (line.online.start == OnlineStart::Join) {
                return wrong("--host and --join do not go together");
            }
            line.online.start = OnlineStart::Host;
            // Set again for each --host, so "--host 5000 --host" ends with the default port and
            // not 5000.
            line.online.hostPort = defaultOnlinePort;
            if (given) {
                const auto port = online::parsePort(value);
                if (!port) {
                    return wrong("the port of --host is a number from 1 to 65535, not " + value);
                }
                line.online.hostPort = *port;
            }
        } else if (isOption(arg, "--join")) {
            std::string value;
            bool given = false;
            if (!optionValue(args, i, "--join", true, value, given)) {
                return wrong("--join= needs a host");
            }
            if (line.online.start == OnlineStart::Host) {
                return wrong("--host and --join do not go together");
            }
            line.online.start = OnlineStart::Join;
            // Drops the address of an earlier --join. Left empty, it means that no host was named.
            line.online.joinAddress.clear();
            if (given) {
                // The parse here is only a check: the text is stored as typed, so the port may
                // still be absent from it.
                if (!online::parseJoinAddress(value, defaultOnlinePort)) {
                    return wrong(
                        "--join takes a host name or IPv4 address, and :PORT when the "
                        "port is not 47520, not " +
                        value);
                }
                line.online.joinAddress = value;
            }
        } else if (isOption(arg, "--meeting-server") || isOption(arg, "--meeting-ca")) {
            // Both options need a value and differ in the check, the message and the field they
            // fill, so one branch serves them and this flag picks between them.
            const bool server = isOption(arg, "--meeting-server");
            const char* name = server ? "--meeting-server" : "--meeting-ca";
            std::string value;
            bool given = false;
            if (!optionValue(args, i, name, false, value, given)) {
                return wrong(std::string(name) + (server ? " needs a host" : " needs a file"));
            }
            // Only the server's value is checked for its form; the --meeting-ca file name is kept
            // as given.
            if (server && !online::parseJoinAddress(value, defaultMeetingPort)) {
                return wrong("--meeting-server takes a host name or IPv4 address, and :PORT "
                             "when the port is not 5222, not " + value);
            }
            (server ? line.online.meetingServer : line.online.meetingCa) = value;
        } else if (isOption(arg, "--delay")) {
            std::string value;
            bool given = false;
            if (!optionValue(args, i, "--delay", false, value, given)) {
                return wrong("--delay needs a number of ticks, 0 to 3");
            }
            // Exactly one digit is accepted. "12" and "-1" fail on their length, "7" on its range,
            // and the subtraction below then gives the number: '2' - '0' is 2.
            if (value.size() != 1 || value[0] < '0' || value[0] > '0' + online::largestInputDelay) {
                return wrong("the ticks of --delay are 0, 1, 2 or 3, not " + value);
            }
            line.online.inputDelay = value[0] - '0';
#endif
        } else if (arg.rfind("--fullscreen=", 0) == 0) {
            // The depths 16 and 32 were matched further up, so this prefix catches just the rest:
            // "--fullscreen=24" is reported with "24", the text after the 13 characters of
            // "--fullscreen=".
            return wrong("the colour depth of --fullscreen is 16 or 32, not " + arg.substr(13));
        } else {
            return wrong("unknown argument " + arg);
        }
    }
    // No argument ended the walk, so the action is still the default, Play.
    return line;
}

// The continuation lines are indented by the 7 characters of "Usage: " plus the length of name, so
// their brackets line up under the first one however the program was called.
std::string usageText(const std::string& name) {
    std::string text =
        "Usage: " + name + " [--window | --fullscreen[=16|=32]] [--data DIR] [--verbose]\n"
        "       " + std::string(name.size(), ' ') + " [--replay FILE]";
#if QUINDLE_ONLINE
    // Starts with a new line and ends without one, as the text before it does. The next block's
    // leading "\n" therefore closes the last usage line whether or not this part is built in.
    text += "\n       " + std::string(name.size(), ' ') +
            " [--host [PORT] | --join [HOST[:PORT] | CODE]] [--delay TICKS]\n       " +
            std::string(name.size(), ' ') + " [--meeting-server HOST[:PORT]] [--meeting-ca FILE]";
#endif
    text +=
        "\n"
        "Quindle, a puzzle game of stacking baggage, for one player or two.\n"
        "\n"
        "Without a display option the game asks whether to play full screen.\n"
        "  --window          play in a window, without asking\n"
        "  --fullscreen      play full screen in 32-bit colour, without asking\n"
        "  --fullscreen=16   play full screen in 16-bit colour\n"
        "  --data DIR        take the pictures and sounds from DIR (it holds Graphics/\n"
        "                    and Audio/), unless the working directory holds them\n"
        "  --replay FILE     show the network round kept in the replay FILE at the\n"
        "                    round's speed, in a window unless --fullscreen is given;\n"
        "                    Esc ends it\n"
        "  --verbose         name on standard error the renderer and the audio driver in\n"
        "                    use, and why they were chosen\n";
#if QUINDLE_ONLINE
    text +=
        "  --host [PORT]     start an online battle and wait for a player on UDP PORT\n"
        "                    (47520 when not given), on every interface\n"
        "  --join [HOST[:PORT]]\n"
        "                    join the online battle of HOST (a name or an IPv4 address)\n"
        "                    on PORT (47520 when not given); without HOST the game asks\n"
        "                    for it, offering the last address joined\n"
        "  --delay TICKS     the input delay of online rounds, 0 to 3 ticks of 50 ms\n"
        "                    (otherwise chosen from the round trip)\n"
        "  --meeting-server HOST[:PORT]\n"
        "                    meet the other player by a room code on this meeting\n"
        "                    server (port 5222 when not given); --join CODE joins a\n"
        "                    room. Else the line \"meeting-server HOST[:PORT]\" of\n"
        "                    $XDG_CONFIG_HOME/quindle/settings names one\n"
        "  --meeting-ca FILE check the meeting server's certificate against the\n"
        "                    authority in FILE instead of the system's\n";
#endif
    // Shared by both builds, and placed after the online options so that --help and --version
    // close the list.
    text +=
        "  --help            show this text and end\n"
        "  --version         show the version and end\n"
        "\n"
        "The save file is save.qdl in the working directory when that holds the game's\n"
        "pictures and sounds, else $XDG_DATA_HOME/quindle/save.qdl\n"
        "(~/.local/share/quindle/save.qdl when XDG_DATA_HOME is not set).\n";
#if QUINDLE_ONLINE
    text +=
        "The last address joined is kept in $XDG_STATE_HOME/quindle/last-address\n"
        "(~/.local/state/quindle/last-address when XDG_STATE_HOME is not set).\n"
        "Online rounds change neither the high score nor the record counters.\n";
#endif
    return text;
}

// Carries its own new line, since fputs adds none.
std::string versionLine() { return "Quindle " + gameVersion() + "\n"; }


}  // namespace quindle
