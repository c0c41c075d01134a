// Textures, tile sheets and run-length pictures for the software renderer's cheapest blits.
#include "platform/software_blits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quindle {

bool copiesAsMemory(Uint32 format) {
    return SDL_BYTESPERPIXEL(format) == 4 && SDL_BITSPERPIXEL(format) == 24 &&
           !SDL_ISPIXELFORMAT_ALPHA(format);
}

std::vector<uint32_t> convertOpaque(Uint32 format, int width, int height, const uint32_t* argb) {
    std::vector<uint32_t> converted(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, argb, width * 4, format,
                          converted.data(), width * 4) != 0)
        converted.clear();
    return converted;
}

SDL_Texture* makeOpaqueTexture(SDL_Renderer* renderer, Uint32 format, int width, int height,
                               const std::vector<uint32_t>& converted) {
    if (converted.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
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

std::vector<uint32_t> runPixels(SDL_Surface* runs, const SDL_PixelFormat& like) {
    std::vector<uint32_t> out;
    if (like.BytesPerPixel != 4) return out;
    SDL_Surface* scratch = SDL_CreateRGBSurfaceWithFormat(0, runs->w, runs->h, 32, like.format);
    if (!scratch) return out;
    SDL_FillRect(scratch, nullptr, 0);
    if (SDL_BlitSurface(runs, nullptr, scratch, nullptr) == 0) {
        out.resize(static_cast<size_t>(runs->w) * static_cast<size_t>(runs->h));
        for (int y = 0; y < runs->h; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * runs->w,
                        static_cast<const uint8_t*>(scratch->pixels) +
                            static_cast<size_t>(y) * scratch->pitch,
                        static_cast<size_t>(runs->w) * 4);
    }
    SDL_FreeSurface(scratch);
    return out;
}

namespace {
// Calls visit(left, right) for each stretch of columns within [left, right) whose blocks of
// (1 << blockShift) columns have their bits set in `bits` (every column when `all`).
template <typename Visit>
void forEachStretch(uint64_t bits, bool all, int blockShift, int left, int right, Visit visit) {
    if (all) {
        if (right > left) visit(left, right);
        return;
    }
    while (bits != 0) {
        const int first = std::countr_zero(bits);
        const uint64_t from = bits >> first;
        const int count = from == ~0ull ? 64 - first : std::countr_zero(~from);
        bits = first + count >= 64 ? 0 : bits & ~(((1ull << count) - 1) << first);
        const int c0 = std::max(left, first << blockShift);
        const int c1 = std::min(right, (first + count) << blockShift);
        if (c1 > c0) visit(c0, c1);
    }
}
}  // namespace

void copySpans(const SpanPicture& picture, SDL_Surface* onto, const SDL_Rect& clip, int x, int y,
               const uint64_t* onlyBlocks, int blockShift) {
    const int rows = static_cast<int>(picture.spans->size());
    const int top = std::max(y, clip.y), bottom = std::min(y + rows, clip.y + clip.h);
    for (int row = top; row < bottom; ++row) {
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(onto->pixels) +
                                               static_cast<ptrdiff_t>(row) * onto->pitch);
        const uint32_t* from = picture.pixels + static_cast<size_t>(row - y) * picture.width;
        const auto& spans = (*picture.spans)[static_cast<size_t>(row - y)];
        forEachStretch(onlyBlocks ? onlyBlocks[row] : ~0ull, !onlyBlocks, blockShift, clip.x,
                       clip.x + clip.w, [&](int left, int right) {
                           for (const auto& [s0, s1] : spans) {
                               const int c0 = std::max(x + s0, left), c1 = std::min(x + s1, right);
                               if (c1 > c0)
                                   std::memcpy(to + c0, from + (c0 - x),
                                               static_cast<size_t>(c1 - c0) * 4);
                           }
                       });
    }
}

void copyBlock(const uint32_t* pixels, int pitch, int width, int height, SDL_Surface* onto,
               const SDL_Rect& clip, int x, int y, const uint64_t* onlyBlocks, int blockShift) {
    const int x0 = std::max(x, clip.x), x1 = std::min(x + width, clip.x + clip.w);
    const int y0 = std::max(y, clip.y), y1 = std::min(y + height, clip.y + clip.h);
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row) {
        uint8_t* to =
            static_cast<uint8_t*>(onto->pixels) + static_cast<ptrdiff_t>(row) * onto->pitch;
        const uint32_t* from = pixels + static_cast<size_t>(row - y) * pitch;
        forEachStretch(onlyBlocks ? onlyBlocks[row] : ~0ull, !onlyBlocks, blockShift, x0, x1,
                       [&](int c0, int c1) {
                           std::memcpy(to + static_cast<ptrdiff_t>(c0) * 4, from + (c0 - x),
                                       static_cast<size_t>(c1 - c0) * 4);
                       });
    }
}

}  // namespace quindle
