// Where a round's random draws come from: the platform's one stream in a local round, the
// network round's own streams when it has them.
#include "game/round_random.h"

namespace quindle {

namespace {

int drawFrom(Game& game, Pcg32* stream, int lo, int hi) {
    if (stream == nullptr) return game.platform.randomInt(lo, hi);
    const int result = stream->between(lo, hi);
    if (game.ownStreams->log != nullptr) game.ownStreams->log->push_back({lo, hi, result});
    return result;
}

}  // namespace

int playerRandom(Game& game, int player, int lo, int hi) {
    Pcg32* stream =
        game.ownStreams ? game.ownStreams->players[static_cast<size_t>(player - 1)] : nullptr;
    return drawFrom(game, stream, lo, hi);
}

int backdropRandom(Game& game, int lo, int hi) {
    return drawFrom(game, game.ownStreams ? game.ownStreams->backdrop : nullptr, lo, hi);
}

}  // namespace quindle
