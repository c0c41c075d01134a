// How good a hold looks to the computer: lines taking shape, room left, open entries.
#pragma once

#include "game/game.h"

namespace quindle::computer {

// Weights of the hold's features, one set a level.
struct Weights {
    int lineShape;   // lines of one kind taking shape count by how few bags they lack
    int deadLine;    // lines holding two kinds can no longer clear
    int bag;         // every bag in the hold
    int closedLane;  // every lane whose entry is blocked
};

// The hold's worth in points (a cleared cell is worth 100).
int holdScore(const BagGrid& grid, const Weights& w);

}  // namespace quindle::computer
