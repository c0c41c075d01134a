// The web build's calls into its page (web/pre.js defines what they call).
#include "platform/web_page.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <utility>

// EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace quindle::web {

void sleepMilliseconds(int milliseconds) { emscripten_sleep(milliseconds > 0 ? milliseconds : 0); }

void saveWritten() {
    EM_ASM({
        if (Module.quindleSaveWritten) Module.quindleSaveWritten();
    });
}

namespace {
std::function<void()>& leaveWriter() {
    static std::function<void()> writer;
    return writer;
}
}  // namespace

void whenLeft(std::function<void()> writeSave) { leaveWriter() = std::move(writeSave); }

void roundRunning(bool running) {
    EM_ASM({ Module.quindleInRound = !!$0; }, running ? 1 : 0);
}

void halt(int status) {
    EM_ASM({
        if (Module.quindleEnded) Module.quindleEnded($0);
    }, status);
    // The longest timer a browser keeps; each wake-up only goes back to sleep.
    constexpr unsigned longestSleepMs = 1u << 30;
    for (;;) emscripten_sleep(longestSleepMs);
}

}  // namespace quindle::web

// Called by the page (web/page.js) as it is left. It runs between two of the game's sleeps, so
// the save it writes is one the game had finished; the write itself never sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void quindle_page_left() {
    if (quindle::web::leaveWriter()) quindle::web::leaveWriter()();
}

#endif
