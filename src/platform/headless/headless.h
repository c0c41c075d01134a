// The headless platform for tests and tools: the same drawing code on a software renderer into
// an in-memory 640 x 480 picture, a virtual clock that moves only when the game waits, scripted
// input and message-box answers, logs of draw, sound and random calls, and a mixer pulled on
// demand. Needs no display and no audio device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quindle {

// Thrown by HeadlessPlatform::endProgram, so a test gets control back where the real
// program would have ended.
struct ProgramEnded {
    int status;
};

// Thrown when the virtual clock passes HeadlessOptions::virtualTimeLimitMs: a game that never
// ends in a test fails instead of hanging.
struct VirtualTimeLimit {
    int64_t atMs;
};

struct ViewportRect {
    int x = 0, y = 0, width = 640, height = 480;
};

struct DrawCall {
    enum Op { Image, Tile, Rect, Clear } op;
    ImageRef image;  // 0 for Rect and Clear
    int frame;
    int x, y, width, height;  // width/height: of the frame drawn, or of the rectangle
    BlendMode blend;
    float alpha;
    int r, g, b;
    ViewportRect viewport;
};

struct SoundCall {
    enum Op { Play, Alloc, Stop, Volume, Pan } op;
    SoundRef sound;      // Play only
    ChannelRef channel;  // the channel returned (Play, Alloc) or acted on
    float value;         // Volume, Pan
};

struct RandomCall {
    int lo, hi, result;  // bounds as passed
};

struct PresentCall {
    Present mode;
    int64_t atMs;  // virtual time when the frame was shown
};

struct HeadlessOptions {
    // Working directory for the game's files. Empty: a fresh temporary folder, removed when the
    // platform is destroyed. Graphics/ and Audio/ are linked in from assetDir when it is set.
    std::string workDir;
    std::string assetDir;
    int64_t virtualTimeLimitMs = 0;  // 0: no limit
    bool logDraws = true;
    // false: drawing is logged (when logDraws) but no pixel is drawn or read back, so very long
    // runs stay fast; setRenderPixels turns it back on.
    bool renderPixels = true;
    int joypads = 0;  // attached joypads at start
    // Plays a platform whose last picture stays in view after endProgram (a web page).
    bool keepsPictureAfterQuit = false;
};

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(const HeadlessOptions& options = {});
    ~HeadlessPlatform() override;

    // The folder relative paths are taken from.
    const std::string& workDir() const;

    // --- scripted input, applied at once ---
    void pressKey(int keyCode);    // one press, and the key is held
    void releaseKey(int keyCode);  // no longer held
    void setKeyHeld(int keyCode, bool held);  // held state only, no press counted
    void addKeyHits(int keyCode, int count);  // pending presses, held state unchanged
    void setJoyAxes(int port, float x, float y);
    void addJoyHits(int port, int button, int count);
    void attachJoypad();             // takes the first free port
    void detachJoypad(int port);     // frees it; it reads centred with no presses
    void focusLost();                // like the real window: all input forgotten
    void focusGained();
    // Text as the keyboard would give it; kept only while the game has text input on.
    void typeText(const std::string& text);
    bool textInputOn() const;

    // --- online battles ---
    // Where openNetLink's links come from (a test's in-memory network); without one, the real
    // link over UDP.
    void setNetLinkFactory(std::function<std::unique_ptr<NetLink>()> factory);
    void setLocalAddresses(std::vector<std::string> addresses);  // none unless set
    // Where openRoomLink's links come from; without one, the real room link.
    void setRoomLinkFactory(
        std::function<std::unique_ptr<RoomLink>(const RoomLinkSettings&)> factory);

    // --- scripted input over time ---
    // Runs action when the virtual clock has reached atMs, at the next moment the game takes in
    // events (present, wait, delay, input query).
    void at(int64_t atMs, std::function<void(HeadlessPlatform&)> action);
    // Called after every presentFrame with the number of frames presented so far (from 1).
    void onPresent(std::function<void(HeadlessPlatform&, int presentCount)> hook);
    // Answers for askYesNoCancel, in order; when none is left the box answers -1 (closed).
    void queueAnswer(int answer);

    // --- what happened ---
    int64_t now() const;  // virtual milliseconds
    const std::vector<std::string>& questions() const;  // texts given to askYesNoCancel
    const std::vector<std::string>& errorsShown() const;
    bool graphicsOpen() const;
    int graphicsDepth() const;
    bool pointerHidden() const;
    const std::string& appTitle() const;
    std::vector<DrawCall>& drawLog();
    std::vector<SoundCall>& soundLog();
    std::vector<RandomCall>& randomLog();
    std::vector<PresentCall>& presentLog();
    void clearLogs();
    // Sound that a handle was loaded from ("" when unknown); handy for reading the sound log.
    std::string soundPath(SoundRef sound) const;
    std::string imagePath(ImageRef image) const;

    // --- pixels: 0xRRGGBB ---
    uint32_t backPixel(int x, int y) const;       // back buffer, as far as finished
    uint32_t presentedPixel(int x, int y) const;  // the last presented frame
    bool savePresentedPng(const std::string& path) const;
    void setRenderPixels(bool on);
    // Finishes the frame drawn so far onto the back buffer, as a present does before it shows
    // the frame: what is held back and what the renderer queued is drawn. backPixel reads the
    // back buffer as it stands, so a test finishes the frame before reading it.
    void finishFrame();

    // --- mixer: interleaved stereo 16-bit at 44100 Hz, pulled on demand ---
    static constexpr int mixRate = 44100;
    void mix(int16_t* stereoOut, int frames);
    int activeVoices() const;
    // A loaded sound decoded in full, as the mixer plays it: interleaved stereo at mixRate.
    std::vector<int16_t> soundPcm(SoundRef sound) const;
    // A sound made from samples (interleaved stereo at mixRate), played like a loaded one; lets
    // a test hear exactly what it put in. 0 when there are no samples.
    SoundRef addSoundPcm(std::vector<int16_t> stereo, int looping, const std::string& name = "");

    // --- Platform ---
    bool openGraphics(int width, int height, int depth, int hertz) override;
    void presentFrame(Present mode) override;
    void clearScreen() override;
    void setClearColour(int r, int g, int b) override;
    void setDrawColour(int r, int g, int b) override;
    void setDrawAlpha(float opacity) override;
    void setBlendMode(BlendMode mode) override;
    void setViewport(int x, int y, int width, int height) override;
    void drawImage(ImageRef image, int x, int y, int frame) override;
    void tileImage(ImageRef image, int x, int y, int frame) override;
    void drawRect(int x, int y, int width, int height) override;
    void setMaskColour(int r, int g, int b) override;
    ImageRef loadImage(const std::string& path) override;
    ImageRef loadImageStrip(const std::string& path, int cellWidth, int cellHeight,
                            int firstCell, int cellCount) override;
    void hidePointer() override;
    void showPointer() override;
    void setAppTitle(const std::string& text) override;
    int keyHit(int keyCode) override;
    int keyDown(int keyCode) override;
    void flushInput() override;
    int joyHit(int button, int port) override;
    float joyAxisX(int port) override;
    float joyAxisY(int port) override;
    int countJoypads() override;
    void startTextInput() override;
    void stopTextInput() override;
    std::string takeTypedText() override;
    SoundRef loadSound(const std::string& path, int looping) override;
    ChannelRef playSound(SoundRef sound) override;
    ChannelRef allocChannel() override;
    void stopChannel(ChannelRef channel) override;
    void setChannelVolume(ChannelRef channel, float volume) override;
    void setChannelPan(ChannelRef channel, float pan) override;
    int64_t millisecs() override;
    void delay(int milliseconds) override;
    TickerRef createTicker(int hertz) override;
    int waitTicker(TickerRef ticker) override;
    void stopTicker(TickerRef ticker) override;
    int randomInt(int lo, int hi) override;
    void seedRandom(uint32_t seed) override;
    bool isRegularFile(const std::string& path) override;
    std::optional<std::vector<uint8_t>> readFile(const std::string& path,
                                                 size_t maxBytes = SIZE_MAX) override;
    bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override;
    int askYesNoCancel(const std::string& text) override;
    void showError(const std::string& text) override;
    std::unique_ptr<NetLink> openNetLink() override;
    std::unique_ptr<RoomLink> openRoomLink(const RoomLinkSettings& settings) override;
    std::vector<std::string> localAddresses() override;
    [[noreturn]] void endProgram(int status = 0) override;
    bool keepsPictureAfterQuit() const override;
    std::string lastError() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quindle
