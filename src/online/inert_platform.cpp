// The platform of a network round's workspace, which must never be asked anything.
#include "online/inert_platform.h"

#include <cstdio>
#include <cstdlib>

namespace quindle::online {

void InertPlatform::asked() {
    std::fputs("quindle: a network round asked the platform; its ticks may use only their inputs\n",
               stderr);
    std::abort();
}

}  // namespace quindle::online
