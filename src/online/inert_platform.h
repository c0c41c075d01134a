// The platform of a network round's workspace: a tick asks the platform nothing, and this one
// ends the process loudly if it is ever asked, so a leak of platform state into the round
// cannot pass unseen.
#pragma once
#include "platform/platform.h"
namespace quindle::online {
// Fills the whole Platform interface with overrides that lead to one function, asked(), which
// prints a message and aborts. No override gives an answer: a zero, a null or an empty string
// would let a tick run on with a made-up value, and the mistake would show only later, if at all.
// The parameters are unnamed because none is looked at, and the class keeps no state of its own. A
// function added to the interface belongs here too, with the same body.
class InertPlatform final : public Platform {
public:
    bool openGraphics(int, int, int, int) override { asked(); }
    void presentFrame(Present) override { asked(); }
    void clearScreen() override { asked(); }
    void setClearColour(int, int, int) override { asked(); }
    void setDrawColour(int, int, int) override { asked(); }
    void setDrawAlpha(float) override { asked(); }
    void setBlendMode(BlendMode) override { asked(); }
    void setViewport(int, int, int, int) override { asked(); }
    void drawImage(ImageRef, int, int, int) override { asked(); }
    void tileImage(ImageRef, int, int, int) override { asked(); }
    void drawRect(int, int, int, int) override { asked(); }
    void setMaskColour(int, int, int) override { asked(); }
    ImageRef loadImage(const std::string&) override { asked(); }
    ImageRef loadImageStrip(const std::string&, int, int, int, int) override { asked(); }
    void hidePointer() override { asked(); }
    void showPointer() override { asked(); }
    void setAppTitle(const std::string&) override { asked(); }
    int keyHit(int) override { asked(); }
    int keyDown(int) override { asked(); }
    void flushInput() override { asked(); }
    int joyHit(int, int) override { asked(); }
    float joyAxisX(int) override { asked(); }
    float joyAxisY(int) override { asked(); }
    int countJoypads() override { asked(); }
    SoundRef loadSound(const std::string&, int) override { asked(); }
    ChannelRef playSound(SoundRef) override { asked(); }
    ChannelRef allocChannel() override { asked(); }
    void stopChannel(ChannelRef) override { asked(); }
    void setChannelVolume(ChannelRef, float) override { asked(); }
    void setChannelPan(ChannelRef, float) override { asked(); }
    int64_t millisecs() override { asked(); }
    void delay(int) override { asked(); }
    TickerRef createTicker(int) override { asked(); }
    int waitTicker(TickerRef) override { asked(); }
    void stopTicker(TickerRef) override { asked(); }
    // Chance inside a tick has to come from the round's own state; a draw from the platform would
    // not be one of the tick's inputs.
    int randomInt(int, int) override { asked(); }
    void seedRandom(uint32_t) override { asked(); }
    bool isRegularFile(const std::string&) override { asked(); }
    std::optional<std::vector<uint8_t>> readFile(const std::string&, size_t) override { asked(); }
    bool writeFileAtomic(const std::string&, const std::vector<uint8_t>&) override { asked(); }
    void startTextInput() override { asked(); }
    void stopTextInput() override { asked(); }
    std::string takeTypedText() override { asked(); }
    std::unique_ptr<NetLink> openNetLink() override { asked(); }
    std::vector<std::string> localAddresses() override { asked(); }
    int askYesNoCancel(const std::string&) override { asked(); }
    void showError(const std::string&) override { asked(); }
    [[noreturn]] void endProgram(int) override { asked(); }
    // A const function can make this call only because asked() is static and needs no object.
    std::string lastError() const override { asked(); }

private:
    // The noreturn mark is what lets the overrides above that promise a value end without a return
    // statement. It holds only while the definition cannot come back, so the abort there has to
    // stay its last act.
    [[noreturn]] static void asked();
};
}  // namespace quindle::online
