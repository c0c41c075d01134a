// Which sound each of a player's cues plays and where it is panned: the centre for a single
// player, each player's own side in battle, and every cue on a channel of its own.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "player/cues.h"
#include "shell/startup.h"

namespace quindle::test {
namespace {

TEST(Cues, EachCuePlaysItsSoundOnAFreshChannelPannedToThePlayersSide) {
    struct Case {
        int mode, player, cue;
        const char* sound;
        float pan;  // the pan the channel is left at; a channel never panned is centred
    };
    const Case cases[] = {
        {SinglePlayer, 1, CueCombo, "Audio/combo.ogg", 0.0f},
        {SinglePlayer, 1, CueLand, "Audio/land.ogg", 0.0f},
        {SinglePlayer, 1, CueThrow, "Audio/throw.ogg", 0.0f},
        {TwoPlayerBattle, 1, CueCombo, "Audio/combo.ogg", -1.0f},
        {TwoPlayerBattle, 1, CueLand, "Audio/land.ogg", -1.0f},
        {TwoPlayerBattle, 1, CueThrow, "Audio/throw.ogg", -1.0f},
        {TwoPlayerBattle, 2, CueCombo, "Audio/combo.ogg", 1.0f},
        {TwoPlayerBattle, 2, CueLand, "Audio/land.ogg", 1.0f},
        {TwoPlayerBattle, 2, CueThrow, "Audio/throw.ogg", 1.0f},
    };
    Core c;
    loadAssets(c.game);
    ChannelRef previous = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << k.mode << " player " << k.player
                                          << " cue " << k.cue);
        c.startRound(k.mode);
        c.platform.clearLogs();
        playCue(c.game, CueEvent{k.player, k.cue}, k.mode == TwoPlayerBattle);

        const auto& log = c.platform.soundLog();
        ASSERT_FALSE(log.empty());
        ASSERT_EQ(log.front().op, SoundCall::Play);
        EXPECT_EQ(c.platform.soundPath(log.front().sound), k.sound);
        const ChannelRef channel = log.front().channel;
        EXPECT_NE(channel, 0);
        EXPECT_NE(channel, previous) << "a cue never reuses the channel of the one before";
        EXPECT_EQ(c.game.cueChannel(k.player), channel);
        previous = channel;

        float pan = 0.0f;
        for (const SoundCall& s : log) {
            EXPECT_TRUE(s.op == SoundCall::Play || s.op == SoundCall::Pan);
            if (s.op == SoundCall::Pan) {
                EXPECT_EQ(s.channel, channel);
                pan = s.value;
            }
        }
        EXPECT_EQ(pan, k.pan);
    }
}

}  // namespace
}  // namespace quindle::test
