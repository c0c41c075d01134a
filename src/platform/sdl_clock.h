// The real clock: milliseconds and microseconds of the steady clock, sleeps that keep taking in
// the window's events, and the game's tickers on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/platform.h"
#include "platform/timing.h"

namespace quindle {

class SdlClock {
public:
    using Clock = std::chrono::steady_clock;

    // pump takes in the pending events; every sleep calls it before it starts, at least every
    // pumpInterval while it lasts, and at its end.
    explicit SdlClock(std::function<void()> pump) : pump_(std::move(pump)) {}

    // The steady clock counts from system start and never wraps.
    static int64_t millisecs();
    static int64_t microsecs();

    void sleepUntil(Clock::time_point deadline);
    void sleepUntilMicros(int64_t deadlineUs) {
        sleepUntil(Clock::time_point{std::chrono::microseconds(deadlineUs)});
    }
    void delay(int milliseconds);

    TickerRef createTicker(int hertz) { return tickers_.create(hertz, millisecs()); }
    int waitTicker(TickerRef ticker);
    void stopTicker(TickerRef ticker) { tickers_.stop(ticker); }

private:
    void sleepUntilMs(int64_t deadlineMs) {
        sleepUntil(Clock::time_point{std::chrono::milliseconds(deadlineMs)});
    }
    std::function<void()> pump_;
    TickerSet tickers_;
};

}  // namespace quindle
