// Placeholder until the SDL platform lands.
#include "platform/sdl_platform.h"
namespace quindle {
std::unique_ptr<Platform> createSdlPlatform() { return nullptr; }
}  // namespace quindle
