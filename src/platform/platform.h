// The platform contract: every service the game stands on (display, input, sound, time,
// random numbers, files, the message box). Game code sees only this header; the SDL, libpng and
// libvorbis code behind it lives in this folder and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net_link.h"
#include "platform/room_link.h"

namespace quindle {

// Handles. 0 always means "nothing": an image or sound that failed to load, a channel that
// was never allocated. Drawing or playing a 0 handle does nothing.
using ImageRef = int32_t;
using SoundRef = int32_t;
using TickerRef = int32_t;
// A channel reference names one voice for good: once that voice has ended or was stopped,
// operations on the reference do nothing, and they never reach a voice started later.
using ChannelRef = int64_t;

// How drawing combines with what is already on the screen. The numbers are the game's own
// and show in the headless draw log.
enum class BlendMode : int32_t {
    Masked = 1,  // opaque, transparent pixels skipped
    Solid = 2,
    Alpha = 3,  // source * a + destination * (1 - a), a = pixel alpha * draw opacity
    Additive = 4,
    Multiply = 5,
};

// When presentFrame shows the frame. The numbers show in the headless present log.
enum class Present : int32_t {
    Now = 0,     // at once
    Paced = -1,  // on the schedule at the hertz of openGraphics (60 a second)
};

// Windows virtual-key codes used by the game.
namespace vk {
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int LeftShift = 160;
constexpr int RightShift = 161;
constexpr int LeftCtrl = 162;
constexpr int RightCtrl = 163;
constexpr int LeftAlt = 164;
constexpr int RightAlt = 165;
constexpr int FullStop = 190;  // the "." key (VK_OEM_PERIOD)
// Letter and digit keys have their character's code.
constexpr int Digit3 = '3';
constexpr int A = 'A';
constexpr int D = 'D';
constexpr int H = 'H';
constexpr int K = 'K';
constexpr int S = 'S';
constexpr int W = 'W';
constexpr int Z = 'Z';
}  // namespace vk

constexpr int askNotShown = -2;

class Platform {
public:
    virtual ~Platform() = default;

    // --- display and drawing (640 x 480 logical pixels, origin top left) ---
    // depth 0 = a window, 16 or 32 = full screen at that colour depth. Returns false when no
    // display could be opened (the reason is in lastError()).
    virtual bool openGraphics(int width, int height, int depth, int hertz) = 0;
    virtual void presentFrame(Present mode) = 0;
    virtual void clearScreen() = 0;
    virtual void setClearColour(int r, int g, int b) = 0;
    virtual void setDrawColour(int r, int g, int b) = 0;
    virtual void setDrawAlpha(float opacity) = 0;  // clamped to 0..1
    virtual void setBlendMode(BlendMode mode) = 0;
    virtual void setViewport(int x, int y, int width, int height) = 0;  // a clip rectangle
    virtual void drawImage(ImageRef image, int x, int y, int frame) = 0;
    virtual void tileImage(ImageRef image, int x, int y, int frame) = 0;
    virtual void drawRect(int x, int y, int width, int height) = 0;
    virtual void setMaskColour(int r, int g, int b) = 0;
    // Both loaders return 0 on failure and leave the reason (naming the file) in lastError().
    virtual ImageRef loadImage(const std::string& path) = 0;
    virtual ImageRef loadImageStrip(const std::string& path, int cellWidth, int cellHeight,
                                    int firstCell, int cellCount) = 0;
    // The mouse pointer over the window: hidden during rounds, shown on the menus. Full screen
    // never shows it.
    virtual void hidePointer() = 0;
    virtual void showPointer() = 0;
    virtual void setAppTitle(const std::string& text) = 0;

    // --- input ---
    virtual int keyHit(int keyCode) = 0;
    virtual int keyDown(int keyCode) = 0;
    virtual void flushInput() = 0;
    virtual int joyHit(int button, int port) = 0;
    virtual float joyAxisX(int port) = 0;
    virtual float joyAxisY(int port) = 0;
    virtual int countJoypads() = 0;
    // Text typed as the keyboard layout makes it (letters, digits and marks whatever the keys'
    // places), collected only between startTextInput and stopTextInput: for typing a name or
    // an address. takeTypedText gives the characters (UTF-8) typed since it was last asked;
    // flushInput forgets them.
    virtual void startTextInput() = 0;
    virtual void stopTextInput() = 0;
    virtual std::string takeTypedText() = 0;

    // --- audio ---
    virtual SoundRef loadSound(const std::string& path, int looping) = 0;  // 0 on failure
    virtual ChannelRef playSound(SoundRef sound) = 0;
    virtual ChannelRef allocChannel() = 0;
    virtual void stopChannel(ChannelRef channel) = 0;
    virtual void setChannelVolume(ChannelRef channel, float volume) = 0;
    virtual void setChannelPan(ChannelRef channel, float pan) = 0;

    // --- timing, random ---
    virtual int64_t millisecs() = 0;
    virtual void delay(int milliseconds) = 0;
    virtual TickerRef createTicker(int hertz) = 0;
    virtual int waitTicker(TickerRef ticker) = 0;
    virtual void stopTicker(TickerRef ticker) = 0;
    // Uniform on lo..hi inclusive; the bounds may come in either order.
    virtual int randomInt(int lo, int hi) = 0;
    virtual void seedRandom(uint32_t seed) = 0;

    // --- files (paths relative to the game's working directory) ---
    virtual bool isRegularFile(const std::string& path) = 0;
    // The whole file, or its first maxBytes, or nothing when it cannot be opened or read.
    virtual std::optional<std::vector<uint8_t>> readFile(const std::string& path,
                                                         size_t maxBytes = SIZE_MAX) = 0;
    // Replaces the file as one step: a crash at any moment leaves the old contents or the new
    // ones, never a torn file. Returns false (with lastError()) when it could not be written;
    // an existing file is then left as it was.
    virtual bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) = 0;

    // --- online battles ---
    // A new link to another machine, neither hosting nor connecting yet; nullptr in a build
    // without online battles.
    virtual std::unique_ptr<NetLink> openNetLink() = 0;
    // A link that meets by a room code on a meeting server; nullptr in a build without online
    // battles.
    virtual std::unique_ptr<RoomLink> openRoomLink(const RoomLinkSettings& settings) {
        return createRoomLink(settings);
    }
    // This machine's IPv4 addresses (loopback left out), for a host to tell the other player.
    virtual std::vector<std::string> localAddresses() = 0;

    // --- message box, errors, process ---
    // Lines of text are separated by carriage returns. 1 Yes, 0 No, -1 Cancel or closed,
    // askNotShown when no box could be shown at all (the reason in lastError()).
    virtual int askYesNoCancel(const std::string& text) = 0;
    // A modal error box (and the same line on standard error): used when the game cannot go on.
    virtual void showError(const std::string& text) = 0;
    // Ends the process at once with the exit status (the headless platform unwinds instead).
    [[noreturn]] virtual void endProgram(int status = 0) = 0;
    // True where the last picture stays in view after endProgram (a web page, whose canvas
    // keeps it until reloaded), so the game leaves a farewell there rather than a black screen.
    virtual bool keepsPictureAfterQuit() const { return false; }
    // Where a player can leave without quitting (a web page's tab hidden, reloaded or closed),
    // the platform calls writeSave as they leave; it writes the save as quitting does. Where the
    // only way out is quitting, nothing calls it.
    virtual void whenLeftWithoutQuitting(std::function<void()> writeSave) { (void)writeSave; }
    virtual std::string lastError() const = 0;
};

}  // namespace quindle
