// The clock arithmetic both platforms share: periodic tickers and the paced-frame schedule,
// in milliseconds of whatever clock the platform runs on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace quindle {

// One ticker: tick k (from 1) falls due k/hertz seconds after its creation.
struct Ticker {
    int64_t hertz = 0;
    int64_t startMs = 0;
    int64_t taken = 0;  // ticks already reported by waitTicker

    int64_t dueBy(int64_t nowMs) const { return (nowMs - startMs) * hertz / 1000; }
    // The first millisecond at which tick number taken + 1 is due.
    int64_t nextDueMs() const { return startMs + ((taken + 1) * 1000 + hertz - 1) / hertz; }
};

class TickerSet {
public:
    TickerRef create(int hertz, int64_t nowMs) {
        if (hertz <= 0) return 0;
        tickers_.push_back(Entry{Ticker{hertz, nowMs, 0}, true});
        return static_cast<TickerRef>(tickers_.size());
    }
    void stop(TickerRef ticker) {
        if (find(ticker)) tickers_[static_cast<size_t>(ticker - 1)].live = false;
    }
    Ticker* find(TickerRef ticker) {
        if (ticker < 1 || ticker > static_cast<TickerRef>(tickers_.size())) return nullptr;
        Entry& e = tickers_[static_cast<size_t>(ticker - 1)];
        return e.live ? &e.ticker : nullptr;
    }

private:
    struct Entry {
        Ticker ticker;
        bool live;
    };
    std::vector<Entry> tickers_;
};

// The 60 Hz schedule of paced frames: frame n after the schedule's start is shown n / hertz
// seconds (rounded down to the clock's unit) after it, so 60 frames take exactly 1000 ms. A
// frame asked for after its moment has passed is shown at once and starts the schedule again,
// instead of hurrying the frames after it. The headless platform counts in milliseconds, the
// real one in microseconds, so its frames are not 16 and 17 ms apart by turns.
class FramePacer {
public:
    void setHertz(int hertz, int64_t unitsPerSecond = 1000) {
        hertz_ = hertz > 0 ? hertz : 60;
        unitsPerSecond_ = unitsPerSecond;
        running_ = false;
    }
    // When the frame asked for at now is to be shown (now or later).
    int64_t showAt(int64_t now) {
        if (running_) {
            const int64_t due = start_ + (count_ + 1) * unitsPerSecond_ / hertz_;
            if (now <= due) {
                ++count_;
                return due;
            }
        }
        running_ = true;
        start_ = now;
        count_ = 0;
        return now;
    }

private:
    int64_t hertz_ = 60;
    int64_t unitsPerSecond_ = 1000;
    bool running_ = false;
    int64_t start_ = 0;
    int64_t count_ = 0;
};

}  // namespace quindle
