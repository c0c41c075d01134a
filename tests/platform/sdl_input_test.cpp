// The real platform's keyboard and joypad handling, fed through SDL's event queue and virtual
// joysticks (no display or audio device needed).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl_platform.h"
#include "platform/headless/sdl_test_hooks.h"

namespace quindle {
namespace {

struct RealPlatform : ::testing::Test {
    std::unique_ptr<Platform> p;
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        p = createSdlPlatform();
        ASSERT_TRUE(p);
    }
    void key(const char* position, const char* name, bool down, bool repeat = false) {
        ASSERT_TRUE(sdltest::pushKey(position, name, down, repeat)) << position << " " << name;
    }
};

TEST_F(RealPlatform, KeysGetWindowsCodesByLayoutForLettersAndByPositionOtherwise) {
    struct Case {
        const char* position;
        const char* character;
        int code;
    };
    const Case cases[] = {
        {"A", "a", 'A'},
        {"Q", "a", 'A'},  // the A key of a French keyboard
        {"Y", "z", 'Z'},
        {"Z", "y", 'Y'},  // German
        {"1", "&", '1'},
        {"0", "0", '0'},
        {".", ".", vk::FullStop},
        {"/", ".", vk::FullStop},
        {"Left", "Left", vk::Left},
        {"Down", "Down", vk::Down},
        {"Return", "Return", vk::Enter},
        {"Keypad Enter", "Keypad Enter", vk::Enter},
        {"Escape", "Escape", vk::Escape},
        {"Space", "Space", vk::Space},
        {"Backspace", "Backspace", vk::Backspace},
        {"Left Shift", "Left Shift", vk::LeftShift},
        {"Right Shift", "Right Shift", vk::RightShift},
        {"Left Ctrl", "Left Ctrl", vk::LeftCtrl},
        {"Right Ctrl", "Right Ctrl", vk::RightCtrl},
        {"Left Alt", "Left Alt", vk::LeftAlt},
        {"Right Alt", "Right Alt", vk::RightAlt},
        {"Keypad .", "Keypad .", 0x6E},
        {"Keypad 4", "Keypad 4", 0x64},
        {"F1", "F1", 0x70},
        {";", "m", 'M'},  // the M key of a French keyboard
    };
    for (const Case& c : cases) {
        key(c.position, c.character, true);
        EXPECT_EQ(p->keyHit(c.code), 1) << c.position << " / " << c.character;
        EXPECT_EQ(p->keyDown(c.code), 1) << c.position;
        key(c.position, c.character, false);
        EXPECT_EQ(p->keyDown(c.code), 0) << c.position;
    }
    EXPECT_EQ(p->keyHit(vk::Enter), 0);
}

TEST_F(RealPlatform, AutoRepeatIsNoPressAndFocusChangesForgetInput) {
    key("Space", "Space", true);
    key("Space", "Space", true, true);
    key("Space", "Space", true, true);
    EXPECT_EQ(p->keyHit(vk::Space), 1);
    EXPECT_EQ(p->keyDown(vk::Space), 1);
    key("Space", "Space", false);
    key("Space", "Space", true);
    key("Space", "Space", false);
    EXPECT_EQ(p->keyHit(vk::Space), 1);

    key("W", "w", true);
    key("S", "s", true);
    key("S", "s", false);
    sdltest::pushFocus(false);
    EXPECT_EQ(p->keyHit('W'), 0);
    EXPECT_EQ(p->keyDown('W'), 0);
    EXPECT_EQ(p->keyHit('S'), 0);
    key("W", "w", true, true);  // still held across the focus change: repeats are no press
    EXPECT_EQ(p->keyHit('W'), 0);
    key("D", "d", true);
    sdltest::pushFocus(true);
    EXPECT_EQ(p->keyHit('D'), 0);
    key("D", "d", false);
    key("D", "d", true);
    p->flushInput();
    EXPECT_EQ(p->keyHit('D'), 0);
    EXPECT_EQ(p->keyDown('D'), 0);
}

// F11 and Alt+Enter belong to the window, not the game: no screen sees them, whatever the
// display; Enter without Alt, and Alt itself, stay the game's.
TEST_F(RealPlatform, TextTypedComesThroughOnlyWhileTextInputIsOn) {
    sdltest::pushText("a");
    EXPECT_EQ(p->takeTypedText(), "");
    p->startTextInput();
    sdltest::pushText("my-");
    sdltest::pushText("host:4");
    EXPECT_EQ(p->takeTypedText(), "my-host:4");
    sdltest::pushText("7");
    p->flushInput();
    EXPECT_EQ(p->takeTypedText(), "");
    p->stopTextInput();
    sdltest::pushText("b");
    EXPECT_EQ(p->takeTypedText(), "");
}

TEST_F(RealPlatform, TheDisplaySwitchKeysNeverReachTheGame) {
    for (const bool withDisplay : {false, true}) {
        SCOPED_TRACE(withDisplay ? "in a window, switched back and forth" : "before the display");
        if (withDisplay) {
            ASSERT_TRUE(p->openGraphics(640, 480, 0, 60)) << p->lastError();
        }
        key("F11", "F11", true);
        key("F11", "F11", false);
        EXPECT_EQ(p->keyHit(0x7A), 0);  // F11's own code

        key("Left Alt", "Left Alt", true);
        key("Return", "Return", true);
        EXPECT_EQ(p->keyHit(vk::Enter), 0);
        EXPECT_EQ(p->keyDown(vk::Enter), 0);
        key("Return", "Return", false);
        key("Keypad Enter", "Keypad Enter", true);
        key("Keypad Enter", "Keypad Enter", false);
        EXPECT_EQ(p->keyHit(vk::Enter), 0);
        EXPECT_EQ(p->keyHit(vk::LeftAlt), 1);
        key("Left Alt", "Left Alt", false);

        key("Right Alt", "Right Alt", true);
        key("Return", "Return", true);
        key("Right Alt", "Right Alt", false);
        key("Return", "Return", false);  // let go after Alt: still not the game's
        EXPECT_EQ(p->keyHit(vk::Enter), 0);

        key("Return", "Return", true);
        key("Return", "Return", false);
        EXPECT_EQ(p->keyHit(vk::Enter), 1);
        p->keyHit(vk::RightAlt);
        if (withDisplay) p->presentFrame(Present::Now);  // the picture still shows after two switches
    }
}

TEST_F(RealPlatform, GameControllersHotplugByPort) {
    EXPECT_EQ(p->countJoypads(), 0);
    EXPECT_EQ(p->joyAxisX(0), 0.0f);
    EXPECT_EQ(p->joyHit(0, 0), 0);

    int first = sdltest::attachVirtualPad(true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(p->countJoypads(), 1);
    sdltest::setVirtualPadButton(first, 0, true);  // south face button
    EXPECT_EQ(p->joyHit(0, 0), 1);
    // Two more presses, the game taking in events between them (a virtual pad reports only
    // the changes it sees at each look).
    for (bool down : {false, true, false, true}) {
        sdltest::setVirtualPadButton(first, 0, down);
        EXPECT_EQ(p->keyDown(vk::Space), 0);
    }
    EXPECT_EQ(p->joyHit(0, 0), 2);
    EXPECT_EQ(p->joyHit(0, 0), 0);
    sdltest::setVirtualPadAxis(first, 0, 1.0f);
    sdltest::setVirtualPadAxis(first, 1, -1.0f);
    EXPECT_FLOAT_EQ(p->joyAxisX(0), 1.0f);
    EXPECT_FLOAT_EQ(p->joyAxisY(0), -1.0f);
    sdltest::setVirtualPadAxis(first, 0, 0.0f);
    sdltest::setVirtualPadAxis(first, 1, 0.0f);
    sdltest::setVirtualPadButton(first, 13, true);  // d-pad left
    sdltest::setVirtualPadButton(first, 12, true);  // d-pad down
    EXPECT_FLOAT_EQ(p->joyAxisX(0), -1.0f);
    EXPECT_FLOAT_EQ(p->joyAxisY(0), 1.0f);

    // A pad attached while running takes the next free port without a new count.
    int second = sdltest::attachVirtualPad(true);
    ASSERT_GE(second, 0);
    EXPECT_EQ(p->joyAxisX(1), 0.0f);  // the game takes in the arrival
    sdltest::setVirtualPadButton(second, 1, true);
    EXPECT_EQ(p->joyHit(1, 1), 1);
    EXPECT_EQ(p->joyHit(1, 0), 0);

    // Removing the first frees port 0, which reads centred; the second keeps port 1.
    sdltest::setVirtualPadButton(first, 3, true);
    sdltest::detachVirtualPad(first);
    EXPECT_EQ(p->joyAxisX(0), 0.0f);
    EXPECT_EQ(p->joyAxisY(0), 0.0f);
    EXPECT_EQ(p->joyHit(3, 0), 0);
    sdltest::setVirtualPadAxis(second, 0, 0.5f);
    EXPECT_NEAR(p->joyAxisX(1), 0.5f, 0.001f);
    EXPECT_EQ(p->countJoypads(), 1) << "counting hands the ports out again";
    EXPECT_NEAR(p->joyAxisX(0), 0.5f, 0.001f);
    sdltest::detachVirtualPad(second);
    EXPECT_EQ(p->countJoypads(), 0);
}

TEST_F(RealPlatform, RawJoysticksUseTheirOwnButtonsAxesAndHat) {
    int pad = sdltest::attachVirtualPad(false);
    ASSERT_GE(pad, 0);
    EXPECT_EQ(p->countJoypads(), 1);
    sdltest::setVirtualPadButton(pad, 5, true);
    EXPECT_EQ(p->joyHit(5, 0), 1);
    sdltest::setVirtualPadAxis(pad, 1, 1.0f);
    EXPECT_FLOAT_EQ(p->joyAxisY(0), 1.0f);
    sdltest::setVirtualPadHat(pad, 1, -1);
    EXPECT_FLOAT_EQ(p->joyAxisX(0), 1.0f);
    EXPECT_FLOAT_EQ(p->joyAxisY(0), -1.0f);
    sdltest::detachVirtualPad(pad);
}

// Real time only ever runs late, and by any amount under load: the counts are bounded by the
// time that really passed, never exact (exact counting is the virtual clock's business).
TEST_F(RealPlatform, ClockAndTickerOnRealTime) {
    const int64_t start = p->millisecs();
    p->delay(-100);
    p->delay(20);
    const int64_t after = p->millisecs();
    EXPECT_GE(after - start, 20);

    constexpr int periodMs = 10;
    const int64_t created = p->millisecs();
    TickerRef t = p->createTicker(1000 / periodMs);
    const int first = p->waitTicker(t);
    const int64_t firstElapsed = p->millisecs() - created;
    EXPECT_GE(first, 1) << "a wait returns only once a tick is due";
    EXPECT_LE(first, firstElapsed / periodMs + 1) << "no more ticks than the time allows";

    p->delay(35);
    const int second = p->waitTicker(t);
    const int64_t elapsed = p->millisecs() - created;
    EXPECT_GE(second, 3) << "35 ms hold at least three ticks of 10 ms";
    EXPECT_LE(first + second, elapsed / periodMs + 1) << "after " << elapsed << " ms";

    p->stopTicker(t);
    EXPECT_EQ(p->waitTicker(t), 0);
}

TEST_F(RealPlatform, SoundsAndChannelsWorkWithAndWithoutAnAudioDevice) {
    const std::string land = std::string(QUINDLE_GAME_DIR) + "/Audio/land.ogg";
    for (const char* driver : {"dummy", "no-such-driver"}) {  // the second opens no device
        p.reset();
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        p = createSdlPlatform();
        SoundRef sound = p->loadSound(land, 0);
        ASSERT_NE(sound, 0) << driver << ": " << p->lastError();
        ChannelRef a = p->playSound(sound);
        ChannelRef b = p->playSound(sound);
        ChannelRef c = p->allocChannel();
        EXPECT_NE(a, 0) << driver;
        EXPECT_NE(a, b) << driver;
        EXPECT_NE(b, c) << driver;
        p->setChannelVolume(a, 0.5f);
        p->setChannelPan(a, -1);
        p->stopChannel(a);
        p->stopChannel(a);
        p->delay(30);
        EXPECT_EQ(p->playSound(0), 0);
        EXPECT_EQ(p->loadSound("no-such-sound.ogg", 0), 0);
        EXPECT_NE(p->lastError().find("no-such-sound.ogg"), std::string::npos);
    }
}

}  // namespace
}  // namespace quindle
