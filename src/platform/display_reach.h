// Reaching the display server: which one the environment names, whether anything listens
// there, why an X server turned the game away, and the short wait for a server that is still
// coming up. No SDL here, so the wait can be tried with a stand-in for the connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quindle {

// The variable that leads to the display, as SDL will try it: DISPLAY for X, WAYLAND_DISPLAY
// for Wayland. variable is empty when none is set (or SDL_VIDEODRIVER names neither system).
struct DisplayName {
    std::string variable;
    std::string value;
    std::string driverList;  // SDL_VIDEODRIVER, when set
    bool wayland() const { return variable == "WAYLAND_DISPLAY"; }
};

// SDL_VIDEODRIVER as SDL reads it: a comma-separated list of driver names, in any case.
bool videoDriverListNames(const char* list, const char* driver);

// The display the game will try first: SDL tries X before Wayland unless SDL_VIDEODRIVER
// says otherwise. Any argument may be null (unset).
DisplayName displayNamed(const char* videoDriverList, const char* display,
                         const char* waylandDisplay);

// Whether a server accepts a socket connection at the named display (nothing is sent).
bool displayServerListens(const DisplayName& name, const char* runtimeDir);

// Why the X server at DISPLAY turns a client away, in the server's own words, read from its
// answer to a connection set-up sent with the cookie XAUTHORITY (or ~/.Xauthority) holds for
// that display. Nothing when it accepted, or did not answer within a second; a refusal
// without words is an empty reason.
std::optional<std::string> xServerRefusal(const std::string& display, const char* xauthority,
                                          const char* home);

// One try at the display and what the wait around it needs: the real one starts SDL's video,
// a test's stand-in counts and pretends.
class DisplayConnection {
public:
    virtual ~DisplayConnection() = default;
    virtual bool start() = 0;  // true: a real screen is there to play on
    virtual bool listening() = 0;
    // The server's own refusal, when it gives one: then waiting is of no use.
    virtual std::optional<std::string> refusal() = 0;
    // What SDL said of its last failed start, empty when nothing useful.
    virtual std::string sdlReason() = 0;
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(int ms) = 0;
    virtual void say(const std::string& line) = 0;  // a line on standard error
};

// How long a display named but not yet listening is waited for, and how often it is tried.
constexpr int displayWaitMs = 2000;
constexpr int displayRetryMs = 100;

// Starts the display: nothing when it started, otherwise the one line that says what went
// wrong, naming the variable and its value. A display named where nothing listens yet, or
// whose server takes the connection but not SDL's start, is tried again for up to
// displayWaitMs (saying once that it waits for a server that does not listen); a server that
// refuses in so many words is reported at once.
std::optional<std::string> startDisplay(DisplayConnection& connection, const DisplayName& name);

}  // namespace quindle
