// The player's sound cues: each on a fresh channel, panned to the player's side in battle.
#include "player/cues.h"

namespace quindle {

namespace {

constexpr float panLeft = -1.0f, panRight = 1.0f;

SoundRef cueSound(const AssetCatalogue& a, int cue) {
    switch (cue) {
        case CueCombo:
            return a.combo;
        case CueLand:
            return a.land;
        case CueThrow:
            return a.throwSound;
        default:
            return 0;
    }
}

}  // namespace

void playCue(Game& game, const CueEvent& cue, bool battle) {
    ChannelRef& channel = game.cueChannel(cue.player);
    // A fresh channel every time: cues never cut each other off.
    channel = game.platform.playSound(cueSound(game.assets, cue.cue));
    if (cue.player == 2) {
        game.platform.setChannelPan(channel, panRight);
    } else if (battle) {
        game.platform.setChannelPan(channel, panLeft);
    }  // a single player's cues stay centred
}

}  // namespace quindle
