// The game's sounds, each synthesised from nothing but arithmetic and a seeded noise source.
#pragma once

#include "ogg_writer.h"

namespace quindle::assets {

Sound makeMusic();
Sound makeCombo();
Sound makeLand();
Sound makeThrow();
Sound makePlane();
Sound makeEnd();
Sound makeMenuTick();
Sound makeForward();
Sound makeBack();

}  // namespace quindle::assets
