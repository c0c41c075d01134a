// The connection screens over the menus' backdrop: waiting, connecting, synchronising, and
// what ended a meeting. One frame at the menus' pace, each with the meeting's step.
#include "online/online_battle.h"

#include <algorithm>
#include <cstdio>

#include "frontend/menus.h"
#include "frontend/text.h"
#include "game/screen.h"
#include "online/address_entry.h"
#include "online/last_address.h"
#include "online/net_address.h"
#include "online/room_code.h"

namespace quindle::online {

namespace {

constexpr int centred = -1;
constexpr int white = 255;
constexpr int firstLineY = 334;
constexpr int lineStep = 12;
constexpr int addressesY = 358;
constexpr size_t addressesShown = 5;
// A line longer than this is split before " PORT".
constexpr size_t longestLine = 78;
// What ended a meeting shows until a key or for this long.
constexpr int64_t endShownMs = 10000;
// Below the lines of a screen that waits: how to leave it.
constexpr int goBackY = 454;

// The host's line, when no meeting server is set, on how to meet by a room code.
constexpr const char* roomCodeHint = "FOR A ROOM CODE START THE GAME WITH A MEETING SERVER";

std::string portText(uint16_t port) { return std::to_string(port); }

// The lines of the screen for a stage, drawn with the address marks.
std::vector<std::string> stageLines(const PeerConnection& c, const std::vector<std::string>& here) {
    const MeetingSettings& s = c.settings();
    if (c.byRoom() && (c.stage() == MeetingStage::Waiting || c.stage() == MeetingStage::Connecting ||
                       c.stage() == MeetingStage::Greeting)) {
        if (c.findingPath()) return {"FINDING A WAY TO YOUR FRIEND"};
        if (c.role() == OnlineRole::Guest) return {"JOINING ROOM " + s.hostName};
        if (c.roomCode().empty()) return {"OPENING A ROOM ON " + s.meetingServer};
        // The code, and below it where a player on the same network can reach this one.
        std::vector<std::string> lines{"ROOM CODE " + c.roomCode(), ""};
        lines.insert(lines.end(), here.begin(),
                     here.begin() + static_cast<long>(std::min(here.size(), addressesShown)));
        return lines;
    }
    switch (c.stage()) {
        case MeetingStage::Waiting: {
            std::vector<std::string> lines{onlineWaitingText(s.port), ""};
            lines.insert(lines.end(), here.begin(),
                         here.begin() + static_cast<long>(std::min(here.size(), addressesShown)));
            // Without a meeting server, how to meet by a code instead.
            lines.insert(lines.end(), {"", roomCodeHint});
            return lines;
        }
        case MeetingStage::Connecting:
            break;
        case MeetingStage::Greeting:
            if (c.role() == OnlineRole::Host) return {onlineWaitingText(s.port)};
            break;
        case MeetingStage::Synchronising:
        case MeetingStage::Ready:
            if (c.relayed()) return {"SYNCHRONISING", "THROUGH THE RELAY"};
            if (c.roundTripMs() > 0 || c.stage() == MeetingStage::Ready) {
                return {"SYNCHRONISING", "ROUND TRIP " + std::to_string(c.roundTripMs()) + " MS"};
            }
            return {"SYNCHRONISING"};
        case MeetingStage::Ended:
            return {};
    }
    const std::string line = onlineConnectingText(s.hostName, s.port, c.attempt(), c.attempts());
    if (line.size() <= longestLine) return {line};
    return {"CONNECTING TO " + s.hostName, "PORT " + portText(s.port) + ". " +
                                               attemptText(c.attempt(), c.attempts())};
}

// The screens that wait for the other side say how to leave them.
bool waits(const PeerConnection& c) {
    return c.stage() != MeetingStage::Ended && c.stage() != MeetingStage::Ready;
}

std::vector<std::string> endLines(const PeerConnection& c) {
    const MeetingSettings& s = c.settings();
    switch (c.end()) {
        case MeetingEnd::OtherProtocol:
            return {"THE OTHER PLAYER HAS VERSION " + versionText(c.otherVersion())};
        case MeetingEnd::GameRunning:
            return {"A GAME IS ALREADY RUNNING"};
        case MeetingEnd::NoAnswer:
            return {"NO ANSWER FROM " + s.hostName, "PORT " + portText(s.port), "",
                    "THE HOST MUST HAVE STARTED HOST A GAME.",
                    "ACROSS THE INTERNET THE HOST FORWARDS UDP PORT " + portText(s.port) +
                        " TO ITS COMPUTER."};
        case MeetingEnd::UnknownName:
            return {"NO ADDRESS FOUND FOR " + s.hostName};
        case MeetingEnd::PortInUse:
            return {"PORT " + portText(s.port) + " CANNOT BE OPENED"};
        case MeetingEnd::OpponentLeft:
            return {"YOUR OPPONENT LEFT"};
        case MeetingEnd::Lost:
            return {"CONNECTION LOST"};
        case MeetingEnd::NobodyCame:
            return {"NOBODY CAME IN TEN MINUTES"};
        case MeetingEnd::NoMeetingServer:
            return {"NO MEETING SERVER AT " + s.meetingServer};
        case MeetingEnd::BadCertificate:
            return {"THE MEETING SERVER CERTIFICATE IS NOT VALID"};
        case MeetingEnd::NoSuchCode:
            return {"NO GAME WITH THAT CODE"};
        case MeetingEnd::NoWayThrough:
            return {"NO WAY THROUGH THE NETWORKS", "THE HOST MAY FORWARD ITS PORT"};
        case MeetingEnd::FriendLeft:
            return {"YOUR FRIEND LEFT BEFORE THE GAME"};
        case MeetingEnd::Left:
        case MeetingEnd::None:
            break;
    }
    return {};
}

void showScreenFrame(Game& game, const std::vector<std::string>& lines, bool goBack = false) {
    Platform& p = game.platform;
    stepBackgroundDrift(game);
    drawTitleBackdrop(game, 1.0f);
    p.setDrawColour(white, white, white);
    int y = firstLineY;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A host's addresses start at their own place, below a gap.
        if (i == 2 && lines[1].empty()) y = addressesY;
        if (!lines[i].empty()) drawAddressLine(game, lines[i], centred, y);
        y += lineStep;
    }
    if (goBack) drawText(game, "ESC TO GO BACK", centred, goBackY);
    p.presentFrame(Present::Paced);
}

bool anyKeyToGoOn(Platform& p) {
    return p.keyHit(vk::Escape) == 1 || p.keyHit(vk::Space) == 1 || p.keyHit(vk::Enter) == 1 ||
           p.joyHit(0, 0) == 1 || p.joyHit(0, 1) == 1;
}

void showEnd(Game& game, const PeerConnection& c) {
    const std::vector<std::string> lines = endLines(c);
    if (lines.empty()) return;
    Platform& p = game.platform;
    const int64_t until = p.millisecs() + endShownMs;
    p.flushInput();
    while (p.millisecs() < until) {
        showScreenFrame(game, lines);
        if (anyKeyToGoOn(p)) break;
    }
}

// The link of a meeting: by room code on the meeting server, or the direct one.
std::unique_ptr<NetLink> openLink(Platform& p, const OnlineSettings& online, bool byRoom,
                                  bool verbose) {
    if (!byRoom) return p.openNetLink();
    const auto server = parseJoinAddress(online.meetingServer, defaultMeetingPort);
    RoomLinkSettings room;
    room.server = {server->host, server->port, online.meetingCa};
    room.newCode = [] {
        // Drawn from the system's secure random source; a few bytes are skipped to stay unbiased.
        for (int tries = 0; tries < 8; ++tries) {
            uint8_t bytes[32];
            if (!secureRandomBytes(bytes, sizeof bytes)) break;
            if (auto code = roomCodeFromRandom(bytes, sizeof bytes)) return *code;
        }
        return std::string();
    };
    if (verbose) std::fprintf(stderr, "Quindle: meeting server %s\n", online.meetingServer.c_str());
    return p.openRoomLink(room);
}

// `openNewLink` gives the link of each meeting: a host that refused a game of another version
// meets again on a fresh one of the same kind.
void meet(Game& game, const MeetingSettings& settings,
          const std::function<std::unique_ptr<NetLink>()>& openNewLink,
          const OnlineRoundPlayer& playRound, const MeetingLimits& limits, bool verbose) {
    Platform& p = game.platform;
    auto c = std::make_unique<PeerConnection>(openNewLink(), settings, p.millisecs(), limits);
    // Where the other player can reach a host: looked up once, not every frame.
    const std::vector<std::string> here =
        settings.role == OnlineRole::Host ? p.localAddresses() : std::vector<std::string>{};
    // A host that refused a game of another version says so for a while as it waits again.
    std::string refused;
    int64_t refusedUntil = 0;
    p.flushInput();
    bool codeNamed = false;
    for (;;) {
        c->step(p.millisecs());
        if (verbose && !codeNamed && !c->roomCode().empty()) {
            codeNamed = true;
            std::fprintf(stderr, "Quindle: room code %s\n", c->roomCode().c_str());
        }
        if (p.keyHit(vk::Escape) == 1) {
            p.playSound(game.assets.back);
            c->leave();
            return;
        }
        if (c->stage() == MeetingStage::Ended) {
            if (c->role() == OnlineRole::Host && c->end() == MeetingEnd::OtherProtocol) {
                refused = endLines(*c).front();
                refusedUntil = p.millisecs() + endShownMs;
                c.reset();  // the port is free again before the next meeting takes it
                c = std::make_unique<PeerConnection>(openNewLink(), settings, p.millisecs(),
                                                     limits);
                continue;
            }
            showEnd(game, *c);
            return;
        }
        if (c->stage() == MeetingStage::Ready && playRound) {
            if (verbose && c->byRoom()) {
                std::fprintf(stderr, "Quindle: path %s%s\n", c->chosenPath().c_str(),
                             c->relayed() ? " (relayed)" : "");
            }
            OnlineMatch match;
            match.role = c->role();
            match.inputDelay = c->inputDelay();
            match.roundTripMs = c->roundTripMs();
            match.otherVersion = c->otherVersion();
            match.link = c->takeLink();
            playRound(game, match);
            return;
        }
        std::vector<std::string> lines = stageLines(*c, here);
        if (!refused.empty() && p.millisecs() < refusedUntil && c->stage() == MeetingStage::Waiting) {
            lines.insert(lines.begin(), refused);
        }
        showScreenFrame(game, lines, waits(*c));
    }
}

// The address when a guest has none yet, then the meeting.
void askAndMeet(Game& game, OnlineRole role, const OnlineSettings& online,
                const OnlineRoundPlayer& playRound, const MeetingLimits& limits) {
    Platform& p = game.platform;
    MeetingSettings settings;
    settings.role = role;
    settings.port = online.hostPort;
    settings.inputDelay = online.inputDelay;
    if (const auto other = versionFromText(online.announcedVersion)) {
        settings.version = *other;
        settings.protocol = static_cast<uint16_t>(onlineProtocolVersion + 1);
    }
    if (role == OnlineRole::Guest) {
        std::string typed = online.joinAddress;
        if (typed.empty()) {
            const auto entered = runAddressEntry(game, readLastAddress(p, online.lastAddressPath));
            if (!entered) return;
            typed = *entered;
        }
        const auto address = parseJoinAddress(typed, defaultOnlinePort);
        if (!address) return;
        keepLastAddress(p, online.lastAddressPath, typed);
        settings.hostName = address->host;
        settings.port = address->port;
        // With a meeting server, a code (no full stop, no colon) joins its room.
        if (const auto code = parseRoomCode(typed); code && !online.meetingServer.empty()) {
            settings.hostName = *code;
        }
    }
    settings.meetingServer = online.meetingServer;
    const bool byRoom = !online.meetingServer.empty() &&
                        (role == OnlineRole::Host || parseRoomCode(settings.hostName));
    const bool verbose = game.launch.verbose;
    meet(
        game, settings, [&] { return openLink(p, online, byRoom, verbose); }, playRound, limits,
        verbose);
}

}  // namespace

std::string onlineWaitingText(uint16_t port) {
    return "WAITING FOR A PLAYER ON PORT " + portText(port);
}

std::string attemptText(int attempt, int attempts) {
    return "ATTEMPT " + std::to_string(attempt) + " OF " + std::to_string(attempts);
}

std::string onlineConnectingText(const std::string& host, uint16_t port, int attempt,
                                 int attempts) {
    return "CONNECTING TO " + host + " PORT " + portText(port) + ". " +
           attemptText(attempt, attempts);
}

void runOnlineBattle(Game& game, OnlineRole role, const OnlineSettings& settings,
                     const OnlineRoundPlayer& playRound, const MeetingLimits& limits) {
    Platform& p = game.platform;
    askAndMeet(game, role, settings, playRound, limits);
    // Back to the title as the menus leave a screen: black, the input forgotten.
    resetDrawingState(p);
    p.clearScreen();
    p.presentFrame(Present::Paced);
    p.flushInput();
}

}  // namespace quindle::online
