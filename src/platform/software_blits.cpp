// Textures, tile sheets and run-length pictures for the software renderer's cheapest blits.
#include "platform/software_blits.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quindle {

bool copiesAsMemory(Uint32 format) {
    return SDL_BYTESPERPIXEL(format) == 4 && SDL_BITSPERPIXEL(format) == 24 &&
           !SDL_ISPIXELFORMAT_ALPHA(format);
}

SDL_Texture* makeOpaqueTexture(SDL_Renderer* renderer, Uint32 format, int width, int height,
                               const uint32_t* argb) {
    // SDL's own conversion: the same sums its copies would do at every draw.
    std::vector<uint32_t> converted(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, argb, width * 4, format,
                          converted.data(), width * 4) != 0)
        return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, converted.data(), width * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

std::vector<uint32_t> repeatFrame(const std::vector<uint32_t>& frame, int frameWidth,
                                  int frameHeight, int sheetWidth, int sheetHeight) {
    std::vector<uint32_t> sheet(static_cast<size_t>(sheetWidth) * static_cast<size_t>(sheetHeight));
    for (int y = 0; y < sheetHeight; ++y) {
        const uint32_t* row = frame.data() + static_cast<size_t>(y % frameHeight) * frameWidth;
        uint32_t* out = sheet.data() + static_cast<size_t>(y) * sheetWidth;
        for (int x = 0; x < sheetWidth; ++x) out[x] = row[x % frameWidth];
    }
    return sheet;
}

int sheetOffset(int64_t clipStart, int64_t origin, int size) {
    const int64_t r = (clipStart - origin) % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

void copyStreaming(uint8_t* to, const uint8_t* from, int bytes) {
    int left = bytes;
#if defined(__SSE2__)
    const int head =
        std::min(left, static_cast<int>((16 - reinterpret_cast<uintptr_t>(to) % 16) % 16));
    std::memcpy(to, from, static_cast<size_t>(head));
    to += head;
    from += head;
    left -= head;
    for (; left >= 16; left -= 16, to += 16, from += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#endif
    std::memcpy(to, from, static_cast<size_t>(left));
}

void endStreaming() {
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores land before anything else touches the frame
#endif
}

SDL_Surface* makeRunSurface(int width, int height, const std::vector<uint32_t>& argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < height; ++y)
        SDL_memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                   argb.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(s, 1);  // encoded for the frame's format at the first blit
    return s;
}

void blitRuns(SDL_Surface* runs, const SDL_Rect& from, SDL_Surface* onto, const SDL_Rect& clip,
              int x, int y) {
    SDL_Rect kept;
    SDL_GetClipRect(onto, &kept);
    SDL_SetClipRect(onto, &clip);
    SDL_Rect src = from;
    SDL_Rect dst{x, y, from.w, from.h};
    SDL_BlitSurface(runs, &src, onto, &dst);
    SDL_SetClipRect(onto, &kept);
}

}  // namespace quindle
