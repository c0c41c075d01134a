// The game's drawing: images, tiling, rectangles and the drawing state (blend mode, opacity,
// tint, clip rectangle) on SDL's software renderer. Both platforms give it one on a picture in
// memory (the real one, at exactly 1 x, the window's own), so the pixels come out the same
// whatever renderer shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/picture.h"
#include "platform/platform.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace quindle {

struct ClipRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct DrawState {
    BlendMode blend = BlendMode::Masked;
    float alpha = 1.0f;
    int r = 255, g = 255, b = 255;
    int clearR = 0, clearG = 0, clearB = 0;
    ClipRect viewport;  // as the game gave it
};

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Draws go to the software renderer's target from now on, whose pixels are in
    // targetFormat (an SDL_PIXELFORMAT_…). What was made for an earlier renderer is dropped;
    // pictures stay and are made again when next drawn.
    void attach(SDL_Renderer* renderer, uint32_t targetFormat);
    void detach();
    // After the renderer's target was switched away and back: sets the clip rectangle again.
    void restoreClip();
    // After the renderer's target was switched to another picture of the same format, or its
    // pixels were made anew: what it holds is not known to be the clear colour.
    void destinationChanged();
    // The pixels a software renderer draws on, where the platform can hand them over (null when
    // it cannot at the moment): pictures are then copied straight onto them instead of going
    // through the renderer.
    void setSurfaceSource(std::function<SDL_Surface*()> source);
    // A new screen size; the viewport becomes the whole screen.
    void setSize(int width, int height);

    ImageRef addPicture(Picture picture);
    const Picture* picture(ImageRef image) const;

    void setClearColour(int r, int g, int b);
    void setDrawColour(int r, int g, int b);
    void setDrawAlpha(float opacity);
    void setBlendMode(BlendMode mode);
    void setViewport(int x, int y, int width, int height);
    // Clears the whole back buffer; it is held back until something is drawn that does not
    // cover the whole screen, or until the frame is finished.
    void clear();
    // Finishes the frame: the drawing still held back (a clear, a background copy) and what the
    // renderer queued go onto the pixels. Where a frame is shown, and before a test reads it;
    // nothing reads the pixels of a frame not finished.
    void finishFrame();
    void drawImage(ImageRef image, int x, int y, int frame);
    void tileImage(ImageRef image, int x, int y, int frame);
    void drawRect(int x, int y, int width, int height);

    const DrawState& state() const { return state_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void makePainter();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    DrawState state_;
    int width_, height_;
};

}  // namespace quindle
