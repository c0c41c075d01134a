// Keyboard and joypad semantics on the headless platform: presses counted until asked, held
// states, flushing, focus changes, and joypad ports with hotplug.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace quindle {
namespace {

TEST(Keys, PressesCountUntilAskedAndHeldStateFollowsTheKey) {
    HeadlessPlatform p;
    EXPECT_EQ(p.keyHit('A'), 0);
    p.pressKey('A');
    p.releaseKey('A');
    p.pressKey('A');
    EXPECT_EQ(p.keyDown('A'), 1);
    EXPECT_EQ(p.keyHit('A'), 2);
    EXPECT_EQ(p.keyHit('A'), 0) << "asking clears the count";
    EXPECT_EQ(p.keyDown('A'), 1) << "but not the held state";
    p.releaseKey('A');
    EXPECT_EQ(p.keyDown('A'), 0);

    p.addKeyHits(vk::Enter, 3);
    p.setKeyHeld(vk::LeftShift, true);
    EXPECT_EQ(p.keyDown(vk::RightShift), 0);
    EXPECT_EQ(p.keyHit(vk::LeftShift), 0);
    EXPECT_EQ(p.keyHit(vk::Enter), 3);
    for (int code : {-1, 256, 100000}) {
        p.pressKey(code);
        EXPECT_EQ(p.keyHit(code), 0);
        EXPECT_EQ(p.keyDown(code), 0);
    }
}

TEST(Keys, FlushAndFocusChangesForgetEverything) {
    HeadlessPlatform p;
    p.attachJoypad();
    auto pressAll = [&] {
        p.pressKey(vk::Space);
        p.addJoyHits(0, 0, 2);
    };
    pressAll();
    p.flushInput();
    EXPECT_EQ(p.keyHit(vk::Space), 0);
    EXPECT_EQ(p.keyDown(vk::Space), 0);
    EXPECT_EQ(p.joyHit(0, 0), 0);
    pressAll();
    p.focusLost();
    EXPECT_EQ(p.keyDown(vk::Space), 0);
    EXPECT_EQ(p.keyHit(vk::Space), 0);
    EXPECT_EQ(p.joyHit(0, 0), 0);
    pressAll();
    p.focusGained();
    EXPECT_EQ(p.keyHit(vk::Space), 0);
    EXPECT_EQ(p.joyHit(0, 0), 0);
}

TEST(Keys, TypedTextIsKeptOnlyWhileTextInputIsOnAndUntilAskedOrFlushed) {
    HeadlessPlatform p;
    p.typeText("lost");  // before any screen asked for text
    p.startTextInput();
    EXPECT_EQ(p.takeTypedText(), "");
    p.typeText("192.");
    p.typeText("168");
    EXPECT_EQ(p.takeTypedText(), "192.168");
    EXPECT_EQ(p.takeTypedText(), "") << "asking takes it";
    p.typeText("x");
    p.flushInput();
    EXPECT_EQ(p.takeTypedText(), "");
    p.typeText(std::string(300, 'a'));  // more than a line: dropped, not grown without end
    EXPECT_EQ(p.takeTypedText(), "");
    p.typeText("a");
    p.stopTextInput();
    EXPECT_FALSE(p.textInputOn());
    p.typeText("b");
    EXPECT_EQ(p.takeTypedText(), "");
}

TEST(Joypads, PortsButtonsAxesAndHotplug) {
    HeadlessOptions o;
    o.joypads = 1;
    HeadlessPlatform p(o);
    EXPECT_EQ(p.countJoypads(), 1);
    p.addJoyHits(0, 2, 1);
    p.addJoyHits(1, 2, 1);  // no pad on port 1: nothing
    EXPECT_EQ(p.joyHit(2, 0), 1);
    EXPECT_EQ(p.joyHit(2, 0), 0);
    EXPECT_EQ(p.joyHit(2, 1), 0);
    p.setJoyAxes(0, -3.0f, 0.75f);
    EXPECT_FLOAT_EQ(p.joyAxisX(0), -1.0f);
    EXPECT_FLOAT_EQ(p.joyAxisY(0), 0.75f);

    p.attachJoypad();  // takes port 1
    p.setJoyAxes(1, 0.5f, -0.5f);
    EXPECT_EQ(p.countJoypads(), 2);
    p.detachJoypad(0);  // frees port 0, which reads centred
    EXPECT_EQ(p.joyAxisX(0), 0.0f);
    EXPECT_EQ(p.joyAxisY(0), 0.0f);
    EXPECT_FLOAT_EQ(p.joyAxisX(1), 0.5f);
    p.attachJoypad();  // the first free port again
    EXPECT_EQ(p.joyAxisX(0), 0.0f);
    EXPECT_EQ(p.countJoypads(), 2);

    p.detachJoypad(0);
    EXPECT_EQ(p.countJoypads(), 1) << "counting hands out the ports again in order";
    EXPECT_FLOAT_EQ(p.joyAxisX(0), 0.5f);
    EXPECT_EQ(p.joyAxisX(1), 0.0f);

    // Scripted at a virtual time, like the keyboard.
    p.at(30, [](HeadlessPlatform& h) { h.addJoyHits(0, 0, 1); });
    EXPECT_EQ(p.joyHit(0, 0), 0);
    p.delay(30);
    EXPECT_EQ(p.joyHit(0, 0), 1);
}

}  // namespace
}  // namespace quindle
