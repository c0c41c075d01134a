// Reading the controls of each scheme into one action, and the thinning of held directions.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace quindle::test {
namespace {

using enum InputAction;

struct Keys {
    int left, right, up, down;
};
constexpr Keys wasd{65, 68, 87, 83};
constexpr Keys cursors{vk::Left, vk::Right, vk::Up, vk::Down};

struct HeldCase {
    bool left, right, up, down, throwPress;
    InputAction expected;
};
constexpr HeldCase heldCases[] = {
    {false, false, false, false, false, None},
    {true, false, false, false, false, Left},
    {false, false, false, true, false, Down},
    {true, true, false, false, false, Right},  // right beats left
    {true, true, true, false, false, UpRight},
    {false, false, true, true, false, Down},  // down beats up
    {true, false, true, false, false, UpLeft},
    {true, false, false, true, false, DownLeft},
    {false, true, false, true, false, DownRight},
    {true, true, true, true, false, DownRight},
    {true, false, false, false, true, Throw},  // the direction is lost for this tick
    {true, true, true, true, true, Throw},
};

TEST(PlayerInput, KeyboardSchemesFollowThePriorities) {
    Core c;
    struct Scheme {
        int32_t scheme;
        Keys keys;
        int throwKey;
    };
    for (Scheme s : {Scheme{SchemeWasdSpace, wasd, vk::Space},
                     Scheme{SchemeCursorCtrl, cursors, vk::RightCtrl},
                     Scheme{SchemeCursorCtrl, cursors, vk::RightShift}}) {
        c.game.save.controlSchemeP1 = s.scheme;
        for (const HeldCase& hc : heldCases) {
            c.platform.flushInput();
            c.platform.setKeyHeld(s.keys.left, hc.left);
            c.platform.setKeyHeld(s.keys.right, hc.right);
            c.platform.setKeyHeld(s.keys.up, hc.up);
            c.platform.setKeyHeld(s.keys.down, hc.down);
            if (hc.throwPress) c.platform.addKeyHits(s.throwKey, 1);
            c.readInput(1);
            EXPECT_EQ(c.ps().action, hc.expected)
                << "scheme " << s.scheme << " throw key " << s.throwKey << " held " << hc.left
                << hc.right << hc.up << hc.down << " press " << hc.throwPress;
        }
    }
}

TEST(PlayerInput, JoypadAxesAreStrictAndPortsAreSeparate) {
    HeadlessOptions options = TestGame::drawLogOptions();
    options.joypads = 2;
    Core c(SinglePlayer, options);
    struct AxisCase {
        float x, y;
        InputAction expected;
    };
    constexpr AxisCase cases[] = {
        {0.0f, 0.0f, None},     {-0.5f, 0.0f, None},     {0.5f, 0.5f, None},
        {0.0f, -0.5f, None},    {-0.51f, 0.0f, Left},    {1.0f, 0.0f, Right},
        {0.0f, -1.0f, Up},      {0.0f, 0.6f, Down},      {-0.51f, -0.51f, UpLeft},
        {0.9f, -0.9f, UpRight}, {-1.0f, 1.0f, DownLeft}, {0.7f, 0.7f, DownRight},
    };
    for (int port = 0; port < 2; ++port) {
        const int other = 1 - port;
        c.game.save.controlSchemeP1 = SchemeJoypad1 + port;
        for (const AxisCase& ac : cases) {
            c.platform.setJoyAxes(port, ac.x, ac.y);
            c.platform.setJoyAxes(other, 1.0f, 1.0f);  // the other pad is never read
            c.readInput(1);
            EXPECT_EQ(c.ps().action, ac.expected)
                << "port " << port << " axes " << ac.x << "," << ac.y;
        }
        c.platform.setJoyAxes(port, -1.0f, 0.0f);
        c.platform.addJoyHits(other, 0, 1);
        c.readInput(1);
        EXPECT_EQ(c.ps().action, Left) << "a press on the other port is not this player's";
        c.platform.addJoyHits(port, 1, 1);
        c.readInput(1);
        EXPECT_EQ(c.ps().action, Left) << "only button 0 throws";
        c.platform.addJoyHits(port, 0, 1);
        c.readInput(1);
        EXPECT_EQ(c.ps().action, Throw);
        c.platform.flushInput();
    }
}

TEST(PlayerInput, EachThrowPressGivesOneThrow) {
    Core c;
    // Right Ctrl and right Shift in the same tick: Shift is not asked then, so it throws next.
    c.game.save.controlSchemeP1 = SchemeCursorCtrl;
    c.platform.addKeyHits(vk::RightCtrl, 1);
    c.platform.addKeyHits(vk::RightShift, 1);
    std::vector<InputAction> actions;
    for (int i = 0; i < 3; ++i) {
        c.readInput(1);
        actions.push_back(c.ps().action);
    }
    EXPECT_EQ(actions, (std::vector<InputAction>{Throw, Throw, None}));

    // Holding the throw key is one press: the next throw needs a new press.
    c.game.save.controlSchemeP1 = SchemeWasdSpace;
    c.platform.pressKey(vk::Space);
    actions.clear();
    for (int i = 0; i < 3; ++i) {
        c.readInput(1);
        actions.push_back(c.ps().action);
    }
    EXPECT_EQ(actions, (std::vector<InputAction>{Throw, None, None}));
}

TEST(PlayerInput, EachPlayerReadsOwnSchemeAndUnknownSchemesReadNothing) {
    Core c(TwoPlayerBattle);
    c.game.save.controlSchemeP1 = SchemeCursorCtrl;
    c.game.save.controlSchemeP2 = SchemeWasdSpace;
    c.platform.setKeyHeld(wasd.left, true);
    c.platform.addKeyHits(vk::RightCtrl, 1);
    c.readInput(1);
    c.readInput(2);
    EXPECT_EQ(c.ps(1).action, Throw);
    EXPECT_EQ(c.ps(2).action, Left);

    for (int32_t scheme : {4, -1, 1000}) {
        c.game.save.controlSchemeP2 = scheme;
        c.ps(2).action = Throw;  // whatever was there is cleared
        c.platform.setKeyHeld(wasd.left, true);
        c.platform.setKeyHeld(vk::Left, true);
        c.platform.addKeyHits(vk::Space, 1);
        c.readInput(2);
        EXPECT_EQ(c.ps(2).action, None) << "scheme " << scheme;
    }
}

TEST(PlayerInput, HeldDirectionsCountOnAlternateTicksAndThrowsAlways) {
    Core c(TwoPlayerBattle);
    c.game.save.controlSchemeP1 = SchemeCursorCtrl;
    c.game.save.controlSchemeP2 = SchemeWasdSpace;
    c.game.round.tickParity = 0;
    c.platform.setKeyHeld(vk::Left, true);
    c.platform.setKeyHeld(wasd.left, true);
    std::vector<int32_t> p1, p2;
    for (int i = 0; i < 4; ++i) {
        c.tick();
        p1.push_back(c.ps(1).position);
        p2.push_back(c.ps(2).position);
    }
    // Both players are thinned on the same ticks: the parity flips once per tick.
    EXPECT_EQ(p1, (std::vector<int32_t>{11, 11, 6, 6}));
    EXPECT_EQ(p2, (std::vector<int32_t>{11, 11, 6, 6}));

    // A direction held for a single tick on which the driver clears it is lost ...
    c.platform.flushInput();
    ASSERT_EQ(c.game.round.tickParity, 0);
    c.tick();  // parity 1
    c.platform.setKeyHeld(vk::Up, true);
    c.tick();  // parity 0: dropped
    c.platform.flushInput();
    c.tick();
    EXPECT_EQ(c.ps(1).position, 6);
    // ... but a throw press on such a tick is never dropped.
    ASSERT_EQ(c.game.round.tickParity, 1);
    c.platform.addKeyHits(vk::RightCtrl, 1);
    c.tick();  // parity 0
    EXPECT_EQ(c.ps(1).phase, InFlight);
    EXPECT_EQ(c.takeCues().front(), (CueEvent{1, 3}));
}

// Several ticks due in one pass share one reading of the input: a press is used by the first
// tick that asks for it, a held key holds for all of them, and a key the first tick did not
// ask for is still there for the next.
TEST(PlayerInput, TicksOfOnePassShareOneReading) {
    struct Case {
        const char* name;
        int32_t scheme;
        std::vector<int> presses;
        int ticks;
        std::vector<InputAction> actions;  // after each tick's reading
    };
    const Case cases[] = {
        {"one Space press, three ticks", SchemeWasdSpace, {vk::Space}, 3, {Throw, None, None}},
        {"Ctrl and Shift together", SchemeCursorCtrl, {vk::RightCtrl, vk::RightShift}, 3,
         {Throw, Throw, None}},
        {"Shift alone", SchemeCursorCtrl, {vk::RightShift}, 2, {Throw, None}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Core c;
        c.game.save.controlSchemeP1 = tc.scheme;
        for (int k : tc.presses) c.platform.addKeyHits(k, 1);
        PassInput pass(c.platform);
        std::vector<InputAction> actions;
        for (int t = 0; t < tc.ticks; ++t) {
            actions.push_back(readPlayerInput(c.game, pass, 1));
        }
        EXPECT_EQ(actions, tc.actions);
        // Every press was used by one of the ticks, none is left for the next pass.
        for (int k : {vk::Space, vk::RightCtrl, vk::RightShift}) {
            EXPECT_EQ(c.platform.keyHit(k), 0) << "key " << k;
        }
    }

    // A held key reads the same for every tick of the pass, and a press of a key the pass has
    // already asked waits for the next pass.
    Core c;
    c.game.save.controlSchemeP1 = SchemeCursorCtrl;
    c.platform.setKeyHeld(vk::Left, true);
    PassInput pass(c.platform);
    EXPECT_EQ(readPlayerInput(c.game, pass, 1), Left);
    c.platform.setKeyHeld(vk::Left, false);
    c.platform.addKeyHits(vk::RightCtrl, 1);
    EXPECT_EQ(readPlayerInput(c.game, pass, 1), Left) << "the held state as the pass first read it";
    PassInput next(c.platform);
    EXPECT_EQ(readPlayerInput(c.game, next, 1), Throw);
}

}  // namespace
}  // namespace quindle::test
