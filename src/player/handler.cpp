// The baggage handler: moving the aim over the 20 lanes and throwing the held bag.
#include "player/handler.h"

#include "game/bag_grid.h"

namespace quindle {

namespace {

constexpr int firstColumnLast = 5;   // positions 1..5 are column 0
constexpr int lastColumnFirst = 16;  // positions 16..20 are column 3
constexpr int columnStep = 5;        // one column along the aim is five positions
constexpr int tiredEnergy = 2;       // below this the handler throws by itself
constexpr int entryOffset = 60;      // entry cell of lane p is p + 60 (row 3)
constexpr int launchOffset = 80;     // a thrown bag starts one row beyond the hold

using enum InputAction;

bool movesLeft(InputAction a) { return a == Left || a == UpLeft || a == DownLeft; }
bool movesRight(InputAction a) { return a == Right || a == UpRight || a == DownRight; }
bool movesUp(InputAction a) { return a == Up || a == UpLeft || a == UpRight; }
bool movesDown(InputAction a) { return a == Down || a == DownLeft || a == DownRight; }

int aimLayer(int32_t position) { return (position - 1) % layers; }

}  // namespace

bool stepHandler(RoundState& round, int player) {
    PlayerState& ps = round.player(player);
    if (ps.phase != Ready) return false;  // the tick's action is dropped, not kept for later

    // A diagonal moves across first, then up or down, each part only where the edge allows.
    if (movesLeft(ps.action) && ps.position > firstColumnLast) ps.position -= columnStep;
    if (movesRight(ps.action) && ps.position < lastColumnFirst) ps.position += columnStep;
    if (movesUp(ps.action) && aimLayer(ps.position) < layers - 1) ps.position += 1;
    if (movesDown(ps.action) && aimLayer(ps.position) > 0) ps.position -= 1;

    if (ps.energy < tiredEnergy) ps.action = Throw;

    // A throw into an occupied entry cell is silently refused; the bag stays in hand and a
    // tired handler tries again next tick. A landing shadow there is no obstacle.
    if (ps.action == Throw && !isOccupied(round.grid(player)[ps.position + entryOffset])) {
        ps.phase = InFlight;
        ps.flightCell = ps.position + launchOffset;
        return true;
    }
    return false;
}

InputAction stepTowards(int32_t position, int lane) {
    using enum InputAction;
    const int dc = (lane - 1) / layers - (position - 1) / layers;
    const int dz = (lane - 1) % layers - (position - 1) % layers;
    if (dc == 0 && dz == 0) return None;
    if (dc < 0 && dz > 0) return UpLeft;
    if (dc > 0 && dz > 0) return UpRight;
    if (dc < 0 && dz < 0) return DownLeft;
    if (dc > 0 && dz < 0) return DownRight;
    if (dc < 0) return Left;
    if (dc > 0) return Right;
    return dz > 0 ? Up : Down;
}

}  // namespace quindle
