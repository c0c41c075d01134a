// Drawing on software renderers by the cheapest copies: opaque pictures kept in the frame's
// own pixel format, tile sheets (a frame's rows repeated across the screen, so tiling from any
// offset is a copy of rows), pictures whose pixels are all or nothing as spans of opaque pixels
// copied straight onto the frame, rows streamed past the processor's cache, and translucent
// rectangles blended by our own loop.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace quindle {

// Whether pictures can be kept in `format` for plain copies onto a frame of that format: a
// 32-bit format without alpha, where a copy from such a texture is a copy of memory.
bool copiesAsMemory(Uint32 format);

// Fully opaque 0xAARRGGBB pixels converted into `format` (which copiesAsMemory accepts) by
// SDL's own conversion, the same sums its copies would do at every draw; empty when SDL cannot.
std::vector<uint32_t> convertOpaque(Uint32 format, int width, int height, const uint32_t* argb);

// A static texture of pixels already in `format` (from convertOpaque); null when SDL cannot
// make it.
SDL_Texture* makeOpaqueTexture(SDL_Renderer* renderer, Uint32 format, int width, int height,
                               const std::vector<uint32_t>& converted);

// The pixels of a sheet sheetWidth x sheetHeight holding the frame (frameWidth x frameHeight,
// row after row) again and again from its top-left corner.
std::vector<uint32_t> repeatFrame(const std::vector<uint32_t>& frame, int frameWidth,
                                  int frameHeight, int sheetWidth, int sheetHeight);

// Where in a sheet a copy for the clip rectangle starts, along one axis: tiling with a copy's
// corner on `origin` puts at `clipStart` the frame's pixel (clipStart - origin) mod size.
int sheetOffset(int64_t clipStart, int64_t origin, int size);

// A picture whose pixels are each fully opaque or fully transparent (0xAARRGGBB, alpha 0 or
// 255), kept by SDL as runs of opaque pixels: a blit copies the runs and skips the gaps, the same
// pixels as blending each one at several times the speed. Null when SDL cannot make it.
SDL_Surface* makeRunSurface(int width, int height, const std::vector<uint32_t>& argb);

// Copies `bytes` bytes with stores that bypass the processor's cache: a frame written whole is
// not read back before it is shown, so filling the cache with it (and first reading the old
// contents into it) is wasted work. Worth it for whole rows only: a streamed store of part of a
// cache line costs a read of the line. A run of such copies ends with endStreaming.
void copyStreaming(uint8_t* to, const uint8_t* from, int bytes);
void endStreaming();

// The pixels SDL's blit of a run surface leaves where its runs are, in the format of `like`
// (a 32-bit surface): what a copy of the runs straight onto such a surface writes. Empty when
// SDL cannot make them.
std::vector<uint32_t> runPixels(SDL_Surface* runs, const SDL_PixelFormat& like);

// Each row's opaque spans [start, end) of a picture, and its pixels in the frame's format.
struct SpanPicture {
    const std::vector<std::vector<std::pair<int, int>>>* spans;
    const uint32_t* pixels;
    int width;
};

// `count` pixels copied, the cheapest way for the count.
void copyPixels(uint32_t* to, const uint32_t* from, int count);

// Copies the spans of `picture`, its corner at (x, y), onto the 32-bit surface inside `clip`.
void copySpans(const SpanPicture& picture, SDL_Surface* onto, const SDL_Rect& clip, int x, int y);

// Copies a width x height block of 32-bit pixels (rows `pitch` pixels apart) with its corner at
// (x, y) onto the 32-bit surface, inside `clip`.
void copyBlock(const uint32_t* pixels, int pitch, int width, int height, SDL_Surface* onto,
               const SDL_Rect& clip, int x, int y);

// Blends the colour at opacity `alpha` over the area of the surface (inside it) to exactly the
// pixels SDL's blended fill leaves: each channel c becomes c * (255 - alpha) / 255 plus the
// colour's channel * alpha / 255, both rounded down. False, having drawn nothing, for a format
// other than 32-bit RGB (with or without alpha) or RGB565. With `from` (a surface of the same
// size and format), its pixels of the area are blended and written to `onto`, which is not read.
bool blendRect(SDL_Surface* onto, const SDL_Rect& area, uint8_t r, uint8_t g, uint8_t b,
               uint8_t alpha, const SDL_Surface* from = nullptr);

// Copies the 32-bit picture onto the 32-bit surface of the same format, each pixel a block of
// multiple x multiple pixels, the picture's corner at (x, y) (the whole of it inside): each
// row is widened once and streamed to its rows of the surface.
void copyScaled(const SDL_Surface* picture, SDL_Surface* onto, int x, int y, int multiple);

}  // namespace quindle
