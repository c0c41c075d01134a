// Reaching the display: which variable is named, the wait for a server that is still coming
// up (with a stand-in for the connection and its clock), and an X server's reason for refusing.
#include "platform/display_reach.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

namespace quindle {
namespace {

// The match is on whole entries between commas and ignores case. A shorter or longer name does not
// count, so neither x1 nor x11x names x11, and an empty or unset list names nothing.
TEST(DisplayReach, DriverListIsReadAsSdlReadsIt) {
    struct Case {
        const char* list;
        const char* driver;
        bool names;
    } cases[] = {
        {"x11", "x11", true},
        {"X11", "x11", true},
        {"wayland,x11", "x11", true},
        {"Wayland,X11", "wayland", true},
        {"offscreen", "offscreen", true},
        {"x11,dummy", "offscreen", false},
        {"x1", "x11", false},
        {"x11x", "x11", false},
        {"", "x11", false},
        {nullptr, "x11", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(videoDriverListNames(c.list, c.driver), c.names)
            << (c.list ? c.list : "(unset)") << " / " << c.driver;
}

// With no driver list, DISPLAY wins over WAYLAND_DISPLAY, and an empty value counts as unset. A
// listed driver limits the choice to its own variable: wayland without WAYLAND_DISPLAY gives an
// empty name although DISPLAY is set, and kmsdrm uses neither variable.
TEST(DisplayReach, TheVariableNamedIsTheOneSdlTriesFirst) {
    struct Case {
        const char* drivers;
        const char* display;
        const char* wayland;
        const char* variable;
    } cases[] = {
        {nullptr, ":5", "wayland-0", "DISPLAY"},
        {nullptr, nullptr, "wayland-0", "WAYLAND_DISPLAY"},
        {nullptr, "", "wayland-0", "WAYLAND_DISPLAY"},
        {"WAYLAND", ":5", "wayland-0", "WAYLAND_DISPLAY"},
        {"wayland", ":5", nullptr, ""},
        {"kmsdrm", ":5", "wayland-0", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        const DisplayName name = displayNamed(c.drivers, c.display, c.wayland);
        EXPECT_EQ(name.variable, c.variable) << (c.drivers ? c.drivers : "(unset)");
    }
}

// A display that comes up (or never does) on a clock of its own.
class StandInConnection final : public DisplayConnection {
public:
    // Listening and starting have separate times, so a case can have a server whose socket answers
    // while SDL still fails to start on it.
    int64_t listensFromMs = -1;  // -1: never
    int64_t startsFromMs = -1;
    std::optional<std::string> refusesWith;  // what the server says, when it refuses in words
    std::string sdlSays = "x11 not available";
    // Time moves only in sleepMs, so after a call this is exactly how long startDisplay chose to
    // wait, and the test itself takes no real time.
    int64_t now = 0;
    int starts = 0;
    std::vector<std::string> said;

    bool start() override {
        ++starts;
        return startsFromMs >= 0 && now >= startsFromMs;
    }
    bool listening() override { return listensFromMs >= 0 && now >= listensFromMs; }
    std::optional<std::string> refusal() override { return refusesWith; }
    std::string sdlReason() override { return sdlSays; }
    int64_t nowMs() override { return now; }
    void sleepMs(int ms) override { now += ms; }
    void say(const std::string& line) override { said.push_back(line); }
};

// The waiting line is said once, and only where nothing listens at the first look; a server that
// listens but does not start yet is retried without a word. A refusal in words ends the wait at 0
// ms, as trying again would not change the answer, while a failed start without words uses up the
// whole wait.
TEST(DisplayReach, AServerStillComingUpIsWaitedForUpToTwoSeconds) {
    const DisplayName x{"DISPLAY", ":7", ""};
    const std::optional<std::string> noWords;
    const char* nothingListens = "no display: no server listens at DISPLAY=:7";
    struct Case {
        const char* what;
        int64_t listensFrom, startsFrom;
        std::optional<std::string> refuses;
        bool started;
        int waitingLines;
        int64_t tookAtLeast, tookAtMost;
        const char* line;
    } cases[] = {
        {"there at once", 0, 0, noWords, true, 0, 0, 0, ""},
        {"comes up after 0.7 s", 700, 700, noWords, true, 1, 700, 800, ""},
        {"listens before it takes connections", 300, 900, noWords, true, 1, 900, 1000, ""},
        {"listens, but SDL's first start fails", 0, 400, noWords, true, 0, 400, 500, ""},
        {"never comes", -1, -1, noWords, false, 1, displayWaitMs, displayWaitMs + displayRetryMs,
         nothingListens},
        {"comes after the wait", 2500, 2500, noWords, false, 1, displayWaitMs,
         displayWaitMs + displayRetryMs, nothingListens},
        {"refuses in words", 0, -1, std::string("No protocol specified"), false, 0, 0, 0,
         "no display: the server at DISPLAY=:7 refused the connection (No protocol specified)"},
        {"takes the connection but never SDL's start", 0, -1, noWords, false, 0, displayWaitMs,
         displayWaitMs + displayRetryMs,
         "no display: the server at DISPLAY=:7 refused the connection (x11 not available)"},
    };
    // The upper bounds leave room for one retry step past the moment looked for: a server that
    // comes up at 700 ms may be noticed a little later, and the last try may end up to
    // displayRetryMs after displayWaitMs.
    for (const Case& c : cases) {
        StandInConnection link;
        link.listensFromMs = c.listensFrom;
        link.startsFromMs = c.startsFrom;
        link.refusesWith = c.refuses;
        // An empty optional means the display started, which is why the successful cases expect an
        // empty line.
        const auto problem = startDisplay(link, x);
        EXPECT_EQ(!problem, c.started) << c.what;
        EXPECT_EQ(problem.value_or(""), c.line) << c.what;
        EXPECT_EQ(static_cast<int>(link.said.size()), c.waitingLines) << c.what;
        if (!link.said.empty()) {
            EXPECT_EQ(link.said[0], "waiting for a display server at DISPLAY=:7");
        }
        EXPECT_GE(link.now, c.tookAtLeast) << c.what;
        EXPECT_LE(link.now, c.tookAtMost) << c.what;
    }
}

// Without a variable there is no server to wait for, so both calls must return with the clock
// still at 0. The second has a driver that needs no variable, so its message quotes SDL's own
// reason instead of blaming the environment.
TEST(DisplayReach, NothingNamedIsSaidAtOnce) {
    StandInConnection link;
    EXPECT_EQ(startDisplay(link, DisplayName{}).value_or(""),
              "no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    link.sdlSays = "KMSDRM not available";
    EXPECT_EQ(startDisplay(link, displayNamed("kmsdrm", ":1", nullptr)).value_or(""),
              "no display: SDL_VIDEODRIVER=kmsdrm gave no screen (KMSDRM not available)");
    EXPECT_EQ(link.now, 0);
    EXPECT_TRUE(link.said.empty());
}

// A server on a socket of the test's own that turns every client away with a reason, as an X
// server does when the cookie is wrong; DISPLAY names the socket by its path.
TEST(DisplayReach, AnXServersRefusalIsReadInItsOwnWords) {
    // The process id keeps test programs that run at the same time from sharing a socket path.
    const auto folder =
        std::filesystem::temp_directory_path() / ("quindle-x-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "X0").string();
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and the zeroed address keeps that last byte as
    // the terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 1), 0);
    const DisplayName name{"DISPLAY", path + ":0", ""};
    // This succeeds before any thread accepts, because the kernel completes connections into the
    // listen queue. It stays queued there and becomes client 0 in the loop below.
    EXPECT_TRUE(displayServerListens(name, nullptr));

    std::thread x([server] {
        // The first connection is the look at the socket; the second sends its set-up.
        for (int client = 0; client < 2; ++client) {
            // Each accept blocks until a client comes, so the join below returns only once both
            // connections have been made.
            const int fd = accept(server, nullptr, nullptr);
            if (fd < 0) return;
            unsigned char setup[12];
            // An X client opens with a 12-byte set-up request whose first byte gives its byte
            // order; 'l' means little-endian, the order in which the reply below is laid out.
            if (client == 1 && read(fd, setup, sizeof setup) == sizeof setup && setup[0] == 'l') {
                const char reason[] = "Invalid MIT-MAGIC-COOKIE-1 key";
                const size_t n = sizeof reason - 1;
                // The X11 layout of a failed set-up: 0 for failure, the reason's length, protocol
                // version 11.0 as two 16-bit numbers, then the length of what follows in 4-byte
                // units. The reason has 30 bytes, so (30 + 3) / 4 = 8 units, or 32 bytes with
                // padding, which exactly fills the array after the 8-byte header.
                unsigned char reply[8 + 32] = {0, static_cast<unsigned char>(n),           11, 0, 0,
                                               0, static_cast<unsigned char>((n + 3) / 4), 0};
                std::memcpy(reply + 8, reason, n);
                (void)!write(fd, reply, 8 + (n + 3) / 4 * 4);
            }
            close(fd);
        }
    });
    EXPECT_EQ(xServerRefusal(name.value, "/nonexistent", nullptr).value_or("(none)"),
              "Invalid MIT-MAGIC-COOKIE-1 key");
    x.join();
    close(server);
    std::filesystem::remove_all(folder);

    // With the socket closed and its path removed, a failed connection has to read as no server
    // and no reason, not as a refusal. A name without a colon has no display number and so reaches
    // nothing.
    EXPECT_FALSE(displayServerListens(name, nullptr)) << "nothing listens there any more";
    EXPECT_FALSE(xServerRefusal(name.value, nullptr, nullptr).has_value());
    EXPECT_FALSE(displayServerListens(DisplayName{"DISPLAY", "no-colon", ""}, nullptr));
}

}  // namespace
}  // namespace quindle
