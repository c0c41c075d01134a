// The one palette every picture is drawn from: ramps of five shades per hue, darkest first,
// and the two players' colours.
#pragma once

#include <array>

#include "raster.h"

namespace quindle::assets {

using Ramp = std::array<Rgb, 5>;

namespace pal {

// Never pure black: in black-keyed pictures (0, 0, 0) is a hole.
constexpr Rgb ink{8, 8, 12};
constexpr Ramp night{{{16, 18, 30}, {26, 30, 50}, {38, 44, 70}, {56, 64, 96}, {80, 90, 124}}};
constexpr Ramp steel{
    {{70, 80, 108}, {98, 110, 140}, {130, 142, 170}, {168, 178, 200}, {206, 212, 226}}};
constexpr Rgb white{244, 244, 238};
constexpr Rgb paper{252, 248, 228};

constexpr Ramp red{{{76, 18, 30}, {136, 30, 42}, {196, 54, 54}, {234, 106, 88}, {250, 170, 150}}};
constexpr Ramp orange{
    {{104, 42, 16}, {172, 78, 24}, {232, 126, 36}, {250, 176, 82}, {254, 222, 156}}};
constexpr Ramp yellow{
    {{110, 76, 14}, {180, 134, 22}, {238, 194, 48}, {250, 226, 112}, {254, 246, 192}}};
constexpr Ramp green{{{18, 66, 42}, {32, 112, 58}, {66, 164, 74}, {132, 210, 98}, {200, 238, 162}}};
constexpr Ramp teal{
    {{12, 60, 78}, {20, 108, 130}, {38, 168, 190}, {108, 218, 228}, {190, 244, 244}}};
constexpr Ramp blue{
    {{22, 32, 92}, {38, 62, 152}, {66, 110, 214}, {120, 162, 246}, {188, 212, 252}}};
constexpr Ramp violet{
    {{50, 22, 82}, {92, 42, 142}, {146, 78, 198}, {194, 132, 234}, {232, 198, 250}}};
constexpr Ramp brown{{{54, 32, 22}, {98, 60, 36}, {150, 98, 58}, {202, 148, 94}, {236, 202, 152}}};

}  // namespace pal

// Player 1 is amber, player 2 aqua: labels, energy bar, plane and shadow share the colour.
inline const Ramp& playerRamp(int player) { return player == 1 ? pal::orange : pal::teal; }

}  // namespace quindle::assets
