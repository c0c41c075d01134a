// The random rolls of a round: a local round takes them from the platform's one stream, a
// network round from streams of its own (one a player, one for the backdrop), so correcting one
// player's input never changes the other's bags.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/pcg_random.h"
#include "platform/platform.h"

namespace quindle {

enum class RollStream : int32_t { Player1 = 0, Player2 = 1, Backdrop = 2 };

constexpr RollStream playerStream(int player) {
    return player == 1 ? RollStream::Player1 : RollStream::Player2;
}

// One roll as a trace shows it: the bounds asked for and the value rolled.
struct Roll {
    int lo, hi, result;
};

// Where a round's rolls come from; `roll` gives a value in lo..hi, both included.
class Rolls {
public:
    virtual ~Rolls() = default;
    virtual int roll(RollStream stream, int lo, int hi) = 0;
};

// Every stream is the platform's one stream, in the order the rolls are asked.
class PlatformRolls final : public Rolls {
public:
    explicit PlatformRolls(Platform& p) : p_(p) {}
    int roll(RollStream, int lo, int hi) override { return p_.randomInt(lo, hi); }

private:
    Platform& p_;
};

// Three streams of their own, each its own sequence.
class StreamRolls final : public Rolls {
public:
    StreamRolls(Pcg32& player1, Pcg32& player2, Pcg32& backdrop)
        : streams_{&player1, &player2, &backdrop} {}
    int roll(RollStream stream, int lo, int hi) override {
        return streams_[static_cast<size_t>(stream)]->between(lo, hi);
    }

private:
    Pcg32* streams_[3];
};

// Writes down every roll another source gives, in order.
class LoggedRolls final : public Rolls {
public:
    LoggedRolls(Rolls& source, std::vector<Roll>& log) : source_(source), log_(log) {}
    int roll(RollStream stream, int lo, int hi) override {
        const int result = source_.roll(stream, lo, hi);
        log_.push_back({lo, hi, result});
        return result;
    }

private:
    Rolls& source_;
    std::vector<Roll>& log_;
};

}  // namespace quindle
