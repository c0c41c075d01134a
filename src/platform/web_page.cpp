// The web build's calls into its page (web/pre.js defines what they call).
#include "platform/web_page.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

// EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace quindle::web {

void sleepMilliseconds(int milliseconds) { emscripten_sleep(milliseconds > 0 ? milliseconds : 0); }

void saveWritten() {
    EM_ASM({
        if (Module.quindleSaveWritten) Module.quindleSaveWritten();
    });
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

#endif
