// Shows the finished 640 x 480 picture on the window or screen: whole multiples with nearest
// sampling, the sharp step for full screen, black around it.
#pragma once

#include <SDL.h>

#include "platform/present_layout.h"

namespace quindle {

class SdlPresenter {
public:
    ~SdlPresenter() { release(); }
    // The picture is copied to the renderer's default target (the caller presents it and sets
    // its own target back). A picture in RGB565 keeps its 5-6-5 colours through every step.
    void show(SDL_Renderer* renderer, SDL_Texture* picture, bool fullScreen);
    // Before the renderer goes: its textures go with it.
    void release();

private:
    SDL_Texture* fitted(SDL_Renderer* renderer, SDL_Texture*& texture, int& w, int& h,
                        Uint32 format, int width, int height, SDL_ScaleMode scale);
    SDL_Texture* multipleTexture_ = nullptr;  // the picture at its whole multiple
    int multipleW_ = 0, multipleH_ = 0;
    SDL_Texture* sizedTexture_ = nullptr;  // 16-bit only: the sharp result, still in 5-6-5
    int sizedW_ = 0, sizedH_ = 0;
};

}  // namespace quindle
