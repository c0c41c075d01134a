// Reaching the display server: its name in the environment, a look at its socket, an X server's
// reason for refusing, and the short wait for a server that is still coming up.
#include "platform/display_reach.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace quindle {

namespace {

// Picks the display the environment names, probes its socket without SDL and runs the retry loop
// that starts it. displayNamed chooses the variable, displayServerListens connects and hangs up
// again, and xServerRefusal goes as far into the X set-up as it takes to read a refusal. For X
// names both probes go through parseXDisplay and connectX, and each closes the descriptor it was
// given. startDisplay opens no socket itself: it sees the server only through its
// DisplayConnection and decides when to give up.
constexpr int xBasePort = 6000;
constexpr int connectTimeoutMs = 1000;
constexpr const char* xSocketFolder = "/tmp/.X11-unix/X";
constexpr uint16_t xauthFamilyLocal = 256;
constexpr uint16_t xauthFamilyWild = 65535;
constexpr const char* cookieName = "MIT-MAGIC-COOKIE-1";

// The first word is a slice of a longer list and has no terminator at n, so the lengths are
// compared before any letter is.
bool sameWord(const char* a, size_t n, const char* b) {
    if (std::strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isSet(const char* value) { return value && *value; }

// An X display name: "[host]:number[.screen]", or a socket path before the last colon.
struct XDisplay {
    std::string host;        // empty: this machine, over a local socket
    std::string socketPath;  // a path given in the name itself
    std::string number;
    bool valid = false;
};

// "localhost:10.0" gives host "localhost" and number "10"; ":0" leaves host and socketPath empty,
// which means the local socket. A malformed name can come back with some fields filled, so valid
// must be tested first.
XDisplay parseXDisplay(const std::string& name) {
    XDisplay d;
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos) return d;
    std::string host = name.substr(0, colon);
    std::string rest = name.substr(colon + 1);
    const size_t dot = rest.find('.');
    d.number = rest.substr(0, dot);
    // At most five digits, so that std::stoi in connectX cannot overflow.
    if (d.number.empty() || d.number.size() > 5) return d;
    for (const char c : d.number) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return d;
    }
    // A slash at position 0 is a socket path and is left whole.
    if (const size_t slash = host.find('/'); slash != std::string::npos && slash != 0)
        host = host.substr(slash + 1);  // "tcp/host" or "unix/host"
    if (!host.empty() && host[0] == '/') {
        d.socketPath = host;
    } else if (host != "unix") {
        d.host = host;
    }
    d.valid = true;
    return d;
}

// A socket connected within connectTimeoutMs, or -1.
int connectWithin(int fd, const sockaddr* address, socklen_t size) {
    // The descriptor is non-blocking only while it connects. On failure it stays open, and the
    // caller must close it.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (connect(fd, address, size) != 0) {
        if (errno != EINPROGRESS) return -1;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, connectTimeoutMs) != 1) return -1;
        // poll also reports a socket as writable when its connect failed, so the outcome has to be
        // read from SO_ERROR.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
    }
    fcntl(fd, F_SETFL, flags);
    return fd;
}

// An abstract name starts with a zero byte and has no terminator; a file path is the reverse. For
// "/tmp/.X11-unix/X0", 17 characters, both count 18 bytes after the family field. The size must be
// exact, because every byte counted is part of an abstract name.
int connectUnix(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return -1;
    // The address was zeroed above, so the leading zero or the terminator is already in place.
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connectWithin(fd, reinterpret_cast<const sockaddr*>(&address), size) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Tries the host's addresses in turn until one connects. Each gets its own connectTimeoutMs and
// the name lookup is not covered by it, so the whole call can last longer than a second.
int connectTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connectWithin(fd, a->ai_addr, a->ai_addrlen) < 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// A path in the name wins over a host, and a host over the local socket. Number "1" means port
// 6001 with a host and ".../X1" without one.
int connectX(const XDisplay& d) {
    if (!d.valid) return -1;
    if (!d.socketPath.empty()) return connectUnix(d.socketPath, false);
    if (!d.host.empty()) return connectTcp(d.host, xBasePort + std::stoi(d.number));
    const std::string path = xSocketFolder + d.number;
    // The abstract socket is tried first, then the socket file of the same name.
    const int fd = connectUnix(path, true);
    return fd >= 0 ? fd : connectUnix(path, false);
}

// "wayland-0" with "/run/user/1000" becomes "/run/user/1000/wayland-0". An empty result means
// there is no path to try.
std::string waylandSocketPath(const std::string& name, const char* runtimeDir) {
    if (!name.empty() && name[0] == '/') return name;
    if (!isSet(runtimeDir)) return {};
    return std::string(runtimeDir) + "/" + name;
}

// The cookie XAUTHORITY holds for the display: entries are a family and four strings, each
// with a big-endian 16-bit length.
std::string cookieFor(const XDisplay& d, const char* xauthority, const char* home) {
    std::string file;
    if (isSet(xauthority)) {
        file = xauthority;
    } else if (isSet(home)) {
        file = std::string(home) + "/.Xauthority";
    } else {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // One byte more than gethostname may fill, so that a cut-off name still ends in zero.
    char hostName[256] = {};
    gethostname(hostName, sizeof hostName - 1);
    // Both readers below advance this position and fail rather than pass the end, so a missing or
    // cut-off file simply ends the search without a cookie.
    size_t at = 0;
    const auto u16 = [&](uint16_t& v) {
        if (at + 2 > bytes.size()) return false;
        // Bytes 1 and 0 give 256, the local family.
        v = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
        at += 2;
        return true;
    };
    const auto text = [&](std::string& v) {
        uint16_t n = 0;
        if (!u16(n) || at + n > bytes.size()) return false;
        v.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
        at += n;
        return true;
    };
    uint16_t family = 0;
    std::string address, number, name, data;
    while (u16(family) && text(address) && text(number) && text(name) && text(data)) {
        if (number != d.number || name != cookieName) continue;
        // A local entry counts only under this machine's own host name, as one file can hold
        // entries for several machines.
        const bool local = family == xauthFamilyLocal && address == hostName;
        if (family == xauthFamilyWild || local || !d.host.empty()) return data;
    }
    return {};
}

// The time limit starts anew for each piece that arrives. A hang-up or an error before size bytes
// is a failure; a size of 0 succeeds at once.
bool readWithin(int fd, unsigned char* into, size_t size) {
    size_t got = 0;
    while (got < size) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, connectTimeoutMs) != 1) return false;
        const ssize_t n = read(fd, into + got, size - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Pads the whole buffer, not just s, to a multiple of four, so the buffer must be aligned before s
// is added.
void appendPadded(std::vector<unsigned char>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4 != 0) out.push_back(0);
}

void appendU16(std::vector<unsigned char>& out, size_t v) {  // little-endian, as announced
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8 & 0xff));
}

}  // namespace

// Entries are compared whole and spaces are not trimmed, so "x11, wayland" does not name
// "wayland".
bool videoDriverListNames(const char* list, const char* driver) {
    if (!isSet(list) || !driver) return false;
    const char* start = list;
    while (true) {
        const char* end = std::strchr(start, ',');
        const size_t n = end ? static_cast<size_t>(end - start) : std::strlen(start);
        if (sameWord(start, n, driver)) return true;
        if (!end) return false;
        start = end + 1;
    }
}

// With the list "wayland", a set DISPLAY is passed over for WAYLAND_DISPLAY. The list is kept even
// when no variable is chosen, because startDisplay needs it for its message.
DisplayName displayNamed(const char* videoDriverList, const char* display,
                         const char* waylandDisplay) {
    DisplayName name;
    bool tryX = true, tryWayland = true;
    if (isSet(videoDriverList)) {
        name.driverList = videoDriverList;
        tryX = videoDriverListNames(videoDriverList, "x11");
        tryWayland = videoDriverListNames(videoDriverList, "wayland");
    }
    if (tryX && isSet(display)) {
        name.variable = "DISPLAY";
        name.value = display;
    } else if (tryWayland && isSet(waylandDisplay)) {
        name.variable = "WAYLAND_DISPLAY";
        name.value = waylandDisplay;
    }
    return name;
}

bool displayServerListens(const DisplayName& name, const char* runtimeDir) {
    if (name.variable.empty()) return false;
    int fd = -1;
    if (name.wayland()) {
        const std::string path = waylandSocketPath(name.value, runtimeDir);
        if (!path.empty()) fd = connectUnix(path, false);
    } else {
        fd = connectX(parseXDisplay(name.value));
    }
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::optional<std::string> xServerRefusal(const std::string& display, const char* xauthority,
                                          const char* home) {
    const XDisplay d = parseXDisplay(display);
    const int fd = connectX(d);
    if (fd < 0) return std::nullopt;
    const std::string cookie = cookieFor(d, xauthority, home);
    // 'l' announces little-endian numbers; the server answers in the same order, which the
    // decoding of head relies on.
    std::vector<unsigned char> setup{'l', 0};
    appendU16(setup, 11);  // protocol 11.0
    appendU16(setup, 0);
    appendU16(setup, cookie.empty() ? 0 : std::strlen(cookieName));
    appendU16(setup, cookie.size());
    // These unused two bytes bring the header to 12, the alignment appendPadded needs. The 18-byte
    // cookie name then ends at 32 after padding, while the length sent above stays 18.
    appendU16(setup, 0);
    if (!cookie.empty()) {
        appendPadded(setup, cookieName);
        appendPadded(setup, cookie);
    }
    // Stays unset unless a refusal arrives; if its text then fails to come, the result is an empty
    // reason.
    std::optional<std::string> reason;
    unsigned char head[8];
    // A server that hangs up at once must not end the game with SIGPIPE.
    if (send(fd, setup.data(), setup.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(setup.size()) &&
        readWithin(fd, head, sizeof head) && (head[0] == 0 || head[0] == 2)) {
        // Failed (0) gives the reason's length in the second byte; Authenticate (2) fills the
        // whole rest with it.
        reason.emplace();
        // The length counts units of four bytes: 5 and 0 mean 20 more bytes.
        const size_t rest = static_cast<size_t>(head[6] | head[7] << 8) * 4;
        std::vector<unsigned char> more(rest);
        if (readWithin(fd, more.data(), rest)) {
            // The announced length is capped at what was read, so a wrong one cannot run past the
            // buffer.
            const size_t length = head[0] == 0 ? std::min<size_t>(head[1], rest) : rest;
            reason->assign(more.begin(), more.begin() + static_cast<long>(length));
            while (!reason->empty() &&
                   (reason->back() == '\0' || reason->back() == '\n' || reason->back() == ' '))
                reason->pop_back();
        }
    }
    close(fd);
    return reason;
}

std::optional<std::string> startDisplay(DisplayConnection& connection, const DisplayName& name) {
    if (connection.start()) return std::nullopt;
    const auto withReason = [](const std::string& line, const std::string& why) {
        return why.empty() ? line : line + " (" + why + ")";
    };
    if (name.variable.empty()) {
        // Only a list naming neither system, such as "dummy", is blamed here; "x11" with DISPLAY
        // unset gets the message below.
        if (!name.driverList.empty() && !videoDriverListNames(name.driverList.c_str(), "x11") &&
            !videoDriverListNames(name.driverList.c_str(), "wayland")) {
            return withReason("no display: SDL_VIDEODRIVER=" + name.driverList + " gave no screen",
                              connection.sdlReason());
        }
        return std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    const std::string where = name.variable + "=" + name.value;
    const std::string refused = "no display: the server at " + where + " refused the connection";
    // A server started a moment ago may not listen yet, or not yet take a client whole: give
    // it a little while.
    const int64_t until = connection.nowMs() + displayWaitMs;
    // heard stays true once any look found a listener and picks the final message; said keeps the
    // waiting line to one.
    bool heard = false, said = false;
    while (true) {
        if (connection.listening()) {
            heard = true;
            // No refusal is not yet success: the loop goes on to try another start.
            if (const auto why = connection.refusal()) return withReason(refused, *why);
        } else if (!said) {
            connection.say("waiting for a display server at " + where);
            said = true;
        }
        // Tested after the look and before the sleep, so the last failed start is still followed
        // by one look at the server.
        if (connection.nowMs() >= until) break;
        connection.sleepMs(displayRetryMs);
        if (connection.start()) return std::nullopt;
    }
    if (!heard) return "no display: no server listens at " + where;
    return withReason(refused, connection.sdlReason());
}

}  // namespace quindle
