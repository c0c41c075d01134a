// The screen every picture is drawn on: its size, the drawing state each picture starts from,
// and the two things that move on it between pictures, the backdrop's drift and the fade.
#pragma once
#include "game/game.h"
#include "game/rolls.h"
namespace quindle {
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
// Masked blending, full opacity, white: what every screen assumes before it draws.
void resetDrawingState(Platform& p);
// The backdrop drifts in one of eight directions, numbered 0..7.
constexpr int driftDirections = 8;
// One step of the tiled backdrop's drift, shared by the menus and the rounds.
void stepBackgroundDrift(Backdrop& backdrop, Rolls& rolls);
// The same for the backdrop under the menus and the connection screens, on the platform's
// stream.
void stepBackgroundDrift(Game& game);
// One tick of the round's black fade: lifting at the start, falling at the end.
void stepFade(RoundState& round);
}  // namespace quindle
