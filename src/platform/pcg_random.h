// The game's random stream: PCG32 (O'Neill's permuted congruential generator), so the same seed
// gives the same game with every standard library.
#pragma once

#include <cstdint>

namespace quindle {

class Pcg32 {
public:
    explicit Pcg32(uint64_t seed = 0) { seed32(seed); }

    void seed32(uint64_t seed) {
        state_ = 0;
        next();
        state_ += seed;
        next();
    }

    uint32_t next() {
        uint64_t old = state_;
        state_ = old * multiplier + increment;
        auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
    }

    // Uniform on lo..hi inclusive, bounds in either order. Rolls that would favour low values
    // are thrown away, so every value is equally likely.
    int32_t between(int32_t lo, int32_t hi) {
        if (lo > hi) {
            int32_t t = lo;
            lo = hi;
            hi = t;
        }
        uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
        uint32_t draw;
        if (range > UINT32_MAX) {
            draw = next();
        } else {
            auto r = static_cast<uint32_t>(range);
            uint32_t threshold = static_cast<uint32_t>(-r) % r;
            do {
                draw = next();
            } while (draw < threshold);
            draw %= r;
        }
        return static_cast<int32_t>(static_cast<int64_t>(lo) + draw);
    }

private:
    static constexpr uint64_t multiplier = 6364136223846793005ULL;
    // Stream 54, the one the generator's published demonstration seeds, so its printed output
    // checks ours.
    static constexpr uint64_t increment = (54u << 1u) | 1u;
    uint64_t state_ = 0;
};

}  // namespace quindle
