// The fades' translucent rectangle blended by our own loop leaves exactly the pixels SDL's
// blended fill leaves, in every format the frame is drawn in.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/software_blits.h"

namespace quindle {
namespace {

constexpr int side = 256;

// Every value of every channel: red runs along x, green down y, blue and alpha across both.
SDL_Surface* everyValue(Uint32 format) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, side, side, SDL_BITSPERPIXEL(format), format);
    if (!s) return nullptr;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Uint32 px = SDL_MapRGBA(s->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                                          static_cast<Uint8>(x + y), static_cast<Uint8>(x * 7 + y));
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            std::memcpy(row + x * s->format->BytesPerPixel, &px, s->format->BytesPerPixel);
        }
    }
    return s;
}

TEST(FadeBlend, OurLoopLeavesThePixelsOfSdlsBlendedFill) {
    struct Case {
        const char* what;
        Uint32 format;
    };
    const Case cases[] = {
        {"32-bit without alpha (the window's and the headless frame's)", SDL_PIXELFORMAT_RGB888},
        {"32-bit with alpha", SDL_PIXELFORMAT_ARGB8888},
        {"16-bit", SDL_PIXELFORMAT_RGB565},
    };
    // Black (the fades of a round and the menus), white and a colour with three different
    // channels; a part of the picture, so the edges are seen too.
    const Uint32 colours[] = {0x000000, 0xFFFFFF, 0x3C8CDC};
    // 255 columns: eight at a time, then four, then one by one.
    const SDL_Rect area{1, 1, side - 1, side - 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* picture = everyValue(c.format);
        SDL_Surface* bySdl = everyValue(c.format);
        SDL_Surface* byUs = everyValue(c.format);
        // Blended from the picture into other pixels (the kept picture beneath a fade).
        SDL_Surface* fromPicture = everyValue(c.format);
        ASSERT_TRUE(picture && bySdl && byUs && fromPicture) << SDL_GetError();
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(bySdl);
        ASSERT_TRUE(renderer) << SDL_GetError();
        const size_t bytes = static_cast<size_t>(picture->pitch) * side;
        int differing = 0;
        // Every opacity a fade can reach between nothing and opaque.
        for (int alpha = 1; alpha < 255; ++alpha) {
            const Uint32 rgb = colours[alpha % 3];
            const auto r = static_cast<Uint8>(rgb >> 16), g = static_cast<Uint8>(rgb >> 8),
                       b = static_cast<Uint8>(rgb);
            std::memcpy(bySdl->pixels, picture->pixels, bytes);
            std::memcpy(byUs->pixels, picture->pixels, bytes);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, r, g, b, static_cast<Uint8>(alpha));
            SDL_RenderFillRect(renderer, &area);
            SDL_RenderFlush(renderer);
            ASSERT_TRUE(blendRect(byUs, area, r, g, b, static_cast<uint8_t>(alpha)));
            std::memset(fromPicture->pixels, 0x5A, bytes);
            ASSERT_TRUE(
                blendRect(fromPicture, area, r, g, b, static_cast<uint8_t>(alpha), picture));
            const int bpp = picture->format->BytesPerPixel;
            for (int y = 0; y < side; ++y) {
                const auto* want = static_cast<const Uint8*>(bySdl->pixels) + y * bySdl->pitch;
                const auto* got =
                    static_cast<const Uint8*>(fromPicture->pixels) + y * fromPicture->pitch;
                const bool inside = y >= area.y && y < area.y + area.h;
                const int x0 = inside ? area.x * bpp : 0, x1 = inside ? (area.x + area.w) * bpp : 0;
                if (std::memcmp(want + x0, got + x0, static_cast<size_t>(x1 - x0)) != 0) {
                    ADD_FAILURE() << "blended from the picture, opacity " << alpha << ": row " << y;
                    break;
                }
                if (got[0] != 0x5A || (!inside && got[side * bpp - 1] != 0x5A)) {
                    ADD_FAILURE() << "blended from the picture: row " << y
                                  << " changed outside the area";
                    break;
                }
            }
            if (std::memcmp(bySdl->pixels, byUs->pixels, bytes) != 0 && differing++ < 3) {
                for (size_t k = 0; k < bytes; ++k) {
                    if (static_cast<Uint8*>(bySdl->pixels)[k] !=
                        static_cast<Uint8*>(byUs->pixels)[k]) {
                        ADD_FAILURE() << "opacity " << alpha << ", colour " << std::hex << rgb
                                      << ": first differing byte " << std::dec << k;
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << "opacities whose pixels differ";
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(bySdl);
        SDL_FreeSurface(byUs);
        SDL_FreeSurface(fromPicture);
    }
}

TEST(FadeBlend, OtherFormatsAreLeftToSdl) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_TRUE(s);
    std::memset(s->pixels, 0x55, static_cast<size_t>(s->pitch) * 4);
    EXPECT_FALSE(blendRect(s, SDL_Rect{0, 0, 4, 4}, 0, 0, 0, 128));
    EXPECT_EQ(static_cast<Uint8*>(s->pixels)[0], 0x55) << "nothing drawn";
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace quindle
