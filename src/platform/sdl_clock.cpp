// Sleeping on the real clock without leaving the window unanswered, and the tickers on it.
#include "platform/sdl_clock.h"

#include <algorithm>
#include <thread>

#include "platform/web_page.h"

namespace quindle {

namespace {
// Longest sleep between two looks at the event queue while waiting, so a long delay never
// leaves the window unresponsive. Longer than a round's tick (50 ms) and than a frame, so a
// tick's wait and a paced present each sleep in one go: every wake-up costs CPU time.
constexpr auto pumpInterval = std::chrono::milliseconds(60);
}  // namespace

int64_t SdlClock::millisecs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

int64_t SdlClock::microsecs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

void SdlClock::sleepUntil(Clock::time_point deadline) {
    for (;;) {
        pump_();
        const auto now = Clock::now();
        if (now >= deadline) return;
        const auto until = std::min(deadline, now + pumpInterval);
#ifdef __EMSCRIPTEN__
        // The page runs only while the game sleeps; a browser's timers count whole
        // milliseconds, so the sleep is rounded up rather than woken early to spin.
        web::sleepMilliseconds(static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
#else
        std::this_thread::sleep_until(until);
#endif
    }
}

void SdlClock::delay(int milliseconds) {
    if (milliseconds < 0) return;
    sleepUntilMs(millisecs() + milliseconds);
}

int SdlClock::waitTicker(TickerRef ticker) {
    Ticker* t = tickers_.find(ticker);
    if (!t) {
        pump_();
        return 0;
    }
    if (t->dueBy(millisecs()) <= t->taken) sleepUntilMs(t->nextDueMs());
    pump_();
    const int64_t due = std::max<int64_t>(1, t->dueBy(millisecs()) - t->taken);
    t->taken += due;
    return static_cast<int>(std::min<int64_t>(due, INT32_MAX));
}

}  // namespace quindle
