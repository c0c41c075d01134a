// The present path: the layout for the output size, then one, two or three copies.
#include "platform/sdl_presenter.h"

namespace quindle {

void SdlPresenter::release() {
    if (multipleTexture_) SDL_DestroyTexture(multipleTexture_);
    if (sizedTexture_) SDL_DestroyTexture(sizedTexture_);
    multipleTexture_ = sizedTexture_ = nullptr;
    multipleW_ = multipleH_ = sizedW_ = sizedH_ = 0;
}

// A render-target texture of the wanted size and format, made again only when those change.
SDL_Texture* SdlPresenter::fitted(SDL_Renderer* renderer, SDL_Texture*& texture, int& w, int& h,
                                  Uint32 format, int width, int height, SDL_ScaleMode scale) {
    Uint32 have = 0;
    if (texture &&
        (w != width || h != height ||
         SDL_QueryTexture(texture, &have, nullptr, nullptr, nullptr) != 0 || have != format)) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (!texture) {
        texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!texture) return nullptr;
        w = width;
        h = height;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    SDL_SetTextureScaleMode(texture, scale);
    return texture;
}

namespace {
void copyOpaque(SDL_Renderer* renderer, SDL_Texture* from, const SDL_Rect* to,
                SDL_ScaleMode scale) {
    // SDL's software renderer widens 5-6-5 to 8 bits two ways: its unscaled plain copy by a
    // table of its own, every other copy as v * 255 / 31 (and / 63). A blended copy of an opaque
    // picture is the same copy, widened the second way, so a 16-bit picture shows the same
    // colours at every size.
    int w = 0, h = 0;
    Uint32 format = 0;
    SDL_QueryTexture(from, &format, nullptr, &w, &h);
    const bool unscaled = to && to->w == w && to->h == h;
    const bool widenAsScaled = format == SDL_PIXELFORMAT_RGB565 && unscaled;
    SDL_SetTextureBlendMode(from, widenAsScaled ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    SDL_SetTextureScaleMode(from, scale);
    SDL_RenderCopy(renderer, from, nullptr, to);
}
}  // namespace

void SdlPresenter::show(SDL_Renderer* renderer, SDL_Texture* picture, bool fullScreen) {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    int outW = 0, outH = 0, picW = 0, picH = 0;
    Uint32 format = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    SDL_QueryTexture(picture, &format, nullptr, &picW, &picH);
    const PresentLayout layout = presentLayout(outW, outH, fullScreen, picW, picH);
    const SDL_Rect dst{layout.x, layout.y, layout.width, layout.height};

    // Black where the picture does not reach.
    if (dst.w != outW || dst.h != outH) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (layout.mode == ScaleMode::Whole) {
        copyOpaque(renderer, picture, &dst, SDL_ScaleModeNearest);
        return;
    }

    // Sharp: nearest up to the whole multiple, then linear for the rest.
    SDL_Texture* source = picture;
    if (layout.multiple > 1) {
        SDL_Texture* multiple =
            fitted(renderer, multipleTexture_, multipleW_, multipleH_, format,
                   picW * layout.multiple, picH * layout.multiple, SDL_ScaleModeLinear);
        if (multiple && SDL_SetRenderTarget(renderer, multiple) == 0) {
            copyOpaque(renderer, picture, nullptr, SDL_ScaleModeNearest);
            source = multiple;
        }
        SDL_SetRenderTarget(renderer, nullptr);
    }
    if (format == SDL_PIXELFORMAT_RGB565) {
        // The filtered colours are cut to 5-6-5 as a 16-bit display would show them, then
        // copied one to one.
        SDL_Texture* sized = fitted(renderer, sizedTexture_, sizedW_, sizedH_, format, dst.w, dst.h,
                                    SDL_ScaleModeNearest);
        if (sized && SDL_SetRenderTarget(renderer, sized) == 0) {
            copyOpaque(renderer, source, nullptr, SDL_ScaleModeLinear);
            SDL_SetRenderTarget(renderer, nullptr);
            copyOpaque(renderer, sized, &dst, SDL_ScaleModeNearest);
            return;
        }
        SDL_SetRenderTarget(renderer, nullptr);
    }
    copyOpaque(renderer, source, &dst, SDL_ScaleModeLinear);
}

}  // namespace quindle
