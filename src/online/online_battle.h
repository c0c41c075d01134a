// An online battle from the player's side: the address asked for when needed, the host's or
// the guest's waiting screen, the meeting, and then the round. Returns when the player is to
// be back on the title screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/game.h"
#include "online/handshake.h"
#include "online/peer_connection.h"
#include "platform/net_link.h"

namespace quindle::online {

// Two games that have met: what the round is given. The link is connected; the round owns it.
struct OnlineMatch {
    std::unique_ptr<NetLink> link;
    OnlineRole role = OnlineRole::Host;  // the host plays player 1, the guest player 2
    int inputDelay = 0;                  // agreed by both sides, 0..3
    int roundTripMs = 0;                 // measured while synchronising
    GameVersion otherVersion;
};

// Plays the online rounds of a meeting, from the first round to the players leaving, and
// returns when this player is to go back to the title. Called with the backdrop still shown.
using OnlineRoundPlayer = std::function<void(Game&, OnlineMatch&)>;

// Without a round player the meeting stays on its last screen, still answering the other
// side, until Esc or the other side leaves.
void runOnlineBattle(Game& game, OnlineRole role, const OnlineSettings& settings,
                     const OnlineRoundPlayer& playRound,
                     const MeetingLimits& limits = {});

// The text of each stage and end, as drawn: for the screens and their tests.
std::string onlineWaitingText(uint16_t port);
std::string onlineConnectingText(const std::string& host, uint16_t port, int attempt,
                                 int attempts);
// "ATTEMPT 3 OF 10"
std::string attemptText(int attempt, int attempts);

}  // namespace quindle::online
