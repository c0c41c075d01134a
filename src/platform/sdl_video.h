// The display on SDL: the window or full screen, the 640 x 480 picture the canvas draws into,
// and its present, scaled into the window and paced to the display's rate.
#pragma once

#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/sdl_clock.h"
#include "platform/sdl_presenter.h"
#include "platform/timing.h"

namespace quindle {

class SdlVideo {
public:
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo() { close(); }

    // Starts SDL's video. False when there is no display, with the reason in error.
    bool start(std::string& error);
    bool started() const { return started_; }

    // A window (depth 0) or full screen (16 or 32), replacing any open one. False with the
    // reason in error.
    bool open(int width, int height, int depth, int hertz, std::string& error);
    void close();
    bool isOpen() const { return renderer_ != nullptr; }

    // Shows the picture drawn so far. Paced: at the next moment of the schedule at the hertz
    // given to open, sleeping on the clock (which takes in events) until then.
    void present(bool paced, SdlClock& clock);

    Canvas& canvas() { return canvas_; }
    // Tests: every present from now on is read back as shown (whatever the renderer), and the
    // last one read, 0xAARRGGBB row by row.
    void capturePresents(bool on) { capturing_ = on; }
    const std::vector<uint32_t>& presented(int& width, int& height) const {
        width = presentedW_;
        height = presentedH_;
        return presented_;
    }
    // The video of a window it opened (for the test hooks), or null.
    static SdlVideo* of(SDL_Window* window);
    // The renderer in use (SDL's name for it: "software", "opengl", ...) and why it was chosen.
    const std::string& rendererName() const { return rendererName_; }
    const std::string& rendererReason() const { return rendererReason_; }
    SDL_Window* window() const { return window_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& text);
    // Full screen never shows the pointer; a window shows it when the game wants it (the menus).
    void setPointerWanted(bool wanted);

    // Something is about to be drawn into the picture; the frame's first drawing since the
    // last present decides where the frame is composed.
    void markDrawn();
    // F11, or Enter with Alt held: taken here, down and up, so no screen of the game ever reads
    // them (Enter with Alt held selects nothing). True when the key was one of them.
    bool takeDisplaySwitchKey(const SDL_KeyboardEvent& key, bool altHeld);
    // The window was resized or uncovered: the last picture is shown again when nothing has
    // been drawn since, so a long delay never leaves a stale or empty window.
    void windowChanged(bool resized);

private:
    using Clock = std::chrono::steady_clock;
    SDL_Renderer* createRenderer(Uint32 flags);
    bool probeVsyncBlocks(int hertz);
    void showTarget();
    void showFrame();
    void capturePresented();
    void chooseFrameDestination();
    bool windowFitsFrame() const;
    Uint32 windowFormat() const;
    void switchDisplayMode();

    bool started_ = false;
    std::string title_ = "Quindle";
    std::string rendererName_, rendererReason_;
    bool capturing_ = false;
    std::vector<uint32_t> presented_;
    int presentedW_ = 0, presentedH_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    // The 640 x 480 picture in memory of our own with a software renderer of its own, and a
    // texture it is uploaded to where the present is not our own whole-multiple copy.
    SDL_Surface* frame_ = nullptr;
    SDL_Renderer* frameRenderer_ = nullptr;
    SDL_Texture* upload_ = nullptr;
    Uint32 targetFormat_ = SDL_PIXELFORMAT_ARGB8888;
    bool softwareRenderer_ = false;
    // Where the frame is drawn: straight into the window's pixels (the software renderer at
    // exactly 1 x), or into frame_.
    enum class Destination { Window, Frame };
    Destination destination_ = Destination::Frame;
    SdlPresenter presenter_;
    bool fullScreen_ = false;
    // The last shown picture is still whole in target_: nothing drawn since.
    bool shownUntouched_ = false;
    bool frameBegun_ = false;  // drawn into since the last present, its destination chosen
    bool resizedUnderFrame_ = false;  // the window's pixels were made anew under this frame
    bool pointerWanted_ = true;
    SDL_Rect windowPlace_{0, 0, 0, 0};  // where the window was before full screen (w 0: never)
    int width_ = 640, height_ = 480;
    Canvas canvas_{640, 480};
    bool vsyncPacing_ = false;
    int hertz_ = 60;
    FramePacer pacer_;
    Clock::time_point lastPresent_{};
};

}  // namespace quindle
