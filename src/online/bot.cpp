// The test player: a lane chosen by how well the held bag would fit there, a walk to it, a
// throw; now and then a pause.
#include "online/bot.h"

#include <array>

#include "game/bag_grid.h"
#include "player/handler.h"

namespace quindle::online {

namespace {

using enum InputAction;

constexpr int ordinaryKinds = 6;
constexpr int entryOffset = 60;
constexpr int lowEnergy = 4;  // throw wherever it stands from here on

int laneColumn(int lane) { return (lane - 1) / layers; }
int laneLayer(int lane) { return (lane - 1) % layers; }

// Where a bag thrown along `lane` comes to rest: 0 when the lane's entry is blocked.
int restingCell(const BagGrid& grid, int lane) {
    if (isOccupied(grid[lane + entryOffset])) return 0;
    int row = rows - 1;
    const int column = laneColumn(lane), layer = laneLayer(lane);
    while (row > 0 && !isOccupied(grid[cellOf(row - 1, column, layer)])) --row;
    int rest = 0;
    while (rest < layer && isOccupied(grid[cellOf(row, column, rest)])) ++rest;
    return cellOf(row, column, rest);
}

// How much closer to a clearing a bag of `kind` at `cell` brings its lines: each line through
// the cell that holds only that kind counts by the square of its bags, each line it spoils
// costs a little.
int fitScore(const BagGrid& grid, int cell, int32_t kind) {
    const int row = rowOf(cell), column = columnOf(cell), layer = layerOf(cell);
    std::array<std::array<int, layers>, 5> lines{};
    std::array<int, 5> lengths{};
    int count = 0;
    auto add = [&](std::initializer_list<int> cells) {
        int i = 0;
        for (int c : cells) lines[static_cast<size_t>(count)][static_cast<size_t>(i++)] = c;
        lengths[static_cast<size_t>(count++)] = i;
    };
    add({cellOf(row, column, 0), cellOf(row, column, 1), cellOf(row, column, 2),
         cellOf(row, column, 3), cellOf(row, column, 4)});
    add({cellOf(0, column, layer), cellOf(1, column, layer), cellOf(2, column, layer),
         cellOf(3, column, layer)});
    add({cellOf(row, 0, layer), cellOf(row, 1, layer), cellOf(row, 2, layer),
         cellOf(row, 3, layer)});
    if (row == column) {
        add({cellOf(0, 0, layer), cellOf(1, 1, layer), cellOf(2, 2, layer), cellOf(3, 3, layer)});
    }
    if (row + column == 3) {
        add({cellOf(0, 3, layer), cellOf(1, 2, layer), cellOf(2, 1, layer), cellOf(3, 0, layer)});
    }
    int score = 0;
    for (int l = 0; l < count; ++l) {
        int same = 0;
        bool spoilt = false;
        for (int i = 0; i < lengths[static_cast<size_t>(l)]; ++i) {
            const int32_t v = grid[lines[static_cast<size_t>(l)][static_cast<size_t>(i)]];
            if (!isOccupied(v)) continue;
            if (v == kind) {
                ++same;
            } else {
                spoilt = true;
            }
        }
        if (spoilt) {
            score -= 1;
        } else {
            score += 4 * same * same;
        }
    }
    return score;
}

int specialScore(const BagGrid& grid, int cell) {
    if (layerOf(cell) == 0) return -4;
    const int32_t beneath = grid[cell - 1];
    if (beneath < 0 || beneath >= ordinaryKinds) return -4;
    int same = 0;
    for (int c = 1; c <= gridCells; ++c) same += grid[c] == beneath ? 1 : 0;
    return 3 * same;
}

}  // namespace

Bot::Bot(uint32_t seed, int player) : random_(seed), player_(player) {
    noise_ = random_.between(0, 5);
    idleOdds_ = random_.between(6, 40);
}

int Bot::chooseLane(const BagGrid& grid, int32_t kind) {
    int best = 0, bestScore = 0;
    for (int lane = 1; lane <= laneCount; ++lane) {
        const int cell = restingCell(grid, lane);
        if (cell == 0) continue;
        int score = kind == SpecialBag ? specialScore(grid, cell) : fitScore(grid, cell, kind);
        // Low and far cells keep the entries open.
        score -= layerOf(cell) + (rows - 1 - rowOf(cell));
        score += random_.between(0, noise_);
        if (best == 0 || score > bestScore) {
            best = lane;
            bestScore = score;
        }
    }
    return best;
}

TickInput Bot::decide(const NetSnapshot& snapshot) {
    const PlayerState& ps = snapshot.round.player(player_);
    const BagGrid& grid = snapshot.round.grid(player_);
    if (ps.phase != Ready) {
        target_ = 0;
        return {};
    }
    if (idle_ > 0) {
        --idle_;
        return {};
    }
    const bool entryFree = !isOccupied(grid[ps.position + entryOffset]);
    if (ps.energy <= lowEnergy && entryFree) return {Throw, false};
    if (target_ == 0 || isOccupied(grid[target_ + entryOffset])) {
        if (random_.between(1, idleOdds_) == 1) {
            idle_ = random_.between(5, 60);
            return {};
        }
        target_ = chooseLane(grid, ps.bagKind);
        if (target_ == 0) return {};  // every entry blocked: nothing to do but wait
    }
    if (ps.position == target_) return {Throw, false};
    return {stepTowards(ps.position, target_), false};
}

}  // namespace quindle::online
