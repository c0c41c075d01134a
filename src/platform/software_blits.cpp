// Textures, tile sheets and run-length pictures for the software renderer's cheapest blits.
#include "platform/software_blits.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Prepares pixel data for SDL and copies, blends and enlarges it directly in surface memory.
// convertOpaque yields the pixels makeOpaqueTexture uploads, and runPixels reads back a surface
// such as makeRunSurface builds. copySpans and copyBlock clip to a rectangle before copying, while
// blendRect and copyScaled rely on the caller for an area that fits. blendRect hands 32-bit rows
// to blendRow32, which works through AVX2, SSE2 and single pixels in turn. copyScaled writes past
// the cache where SSE2 is available, so it finishes with endStreaming. Apart from one cached
// processor check, no state lives between calls.
#define QUINDLE_AVX2 1
#endif

namespace quindle {

// True for four-byte formats with 24 bits of colour and an unused byte. ARGB8888 fails because it
// counts 32 bits and has alpha, and packed RGB24 fails because a pixel takes three bytes.
bool copiesAsMemory(Uint32 format) {
    return SDL_BYTESPERPIXEL(format) == 4 && SDL_BITSPERPIXEL(format) == 24 &&
           !SDL_ISPIXELFORMAT_ALPHA(format);
}

// Rows are packed without padding, four bytes a pixel on both sides, so format must not need more
// than that. A failed conversion returns an empty vector, which the size check in
// makeOpaqueTexture turns into a null texture.
std::vector<uint32_t> convertOpaque(Uint32 format, int width, int height, const uint32_t* argb) {
    std::vector<uint32_t> converted(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, argb, width * 4, format,
                          converted.data(), width * 4) != 0)
        converted.clear();
    return converted;
}

// Returns null for a pixel count that does not match or a texture SDL cannot create. The caller
// owns the texture. The pixels must already be in format, since the upload converts nothing.
SDL_Texture* makeOpaqueTexture(SDL_Renderer* renderer, Uint32 format, int width, int height,
                               const std::vector<uint32_t>& converted) {
    if (converted.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, converted.data(), width * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    // With blending off, a draw replaces what lies beneath instead of reading it and mixing.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

// Fills the sheet by wrapping both coordinates round the frame, so a sheet that is no whole
// multiple ends in a cut tile. With a frame 32 wide, sheet column 70 takes frame column 6. Frame
// width and height must not be zero, because they are divisors.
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

// Gives the position within a repeating pattern of length size, from 0 to size - 1, that falls on
// clipStart when a repeat begins at origin. With size 32, clipStart 100 and origin 10 give 90 % 32
// = 26.
int sheetOffset(int64_t clipStart, int64_t origin, int size) {
    const int64_t r = (clipStart - origin) % size;
    // The remainder takes the sign of the dividend in C++, so a clip before the origin needs one
    // size added: clipStart 5, origin 12 and size 32 give -7, then 25.
    return static_cast<int>(r < 0 ? r + size : r);
}

// Copies with stores that bypass the cache, which suits memory that is written and not read back
// soon. These stores are weakly ordered, so endStreaming must follow the last call of a batch. The
// two ranges must not overlap.
void copyStreaming(uint8_t* to, const uint8_t* from, int bytes) {
    int left = bytes;
#if defined(__SSE2__)
    const int head =
        std::min(left, static_cast<int>((16 - reinterpret_cast<uintptr_t>(to) % 16) % 16));
    // The streaming store needs a 16-byte aligned target, so the bytes before the first boundary
    // go first: an address ending 12 past a boundary needs 4. The minimum with left keeps a very
    // short copy from running over.
    std::memcpy(to, from, static_cast<size_t>(head));
    to += head;
    from += head;
    left -= head;
    for (; left >= 16; left -= 16, to += 16, from += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#endif
    // At most 15 bytes remain after the streamed blocks; without SSE2 this is the whole copy.
    std::memcpy(to, from, static_cast<size_t>(left));
}

void endStreaming() {
#if defined(__SSE2__)
    _mm_sfence();  // the streamed stores land before anything else touches the frame
#endif
}

// Builds a surface the caller must free, or null on failure. argb must hold width * height pixels.
SDL_Surface* makeRunSurface(int width, int height, const std::vector<uint32_t>& argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // Copied row by row because the surface's pitch may be wider than the picture.
    for (int y = 0; y < height; ++y)
        SDL_memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                   argb.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
    // Blending must be on for the alpha in the pixels to count; otherwise transparent parts would
    // be copied as solid.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(s, 1);  // encoded for the frame's format at the first blit
    return s;
}

// Gets the picture's pixels in the layout of like by blitting it, since a run-length encoded
// surface cannot simply be read through its pixels pointer. The result is packed, runs->w pixels a
// row, and stays empty if the format is not four bytes wide or SDL fails.
std::vector<uint32_t> runPixels(SDL_Surface* runs, const SDL_PixelFormat& like) {
    std::vector<uint32_t> out;
    if (like.BytesPerPixel != 4) return out;
    SDL_Surface* scratch = SDL_CreateRGBSurfaceWithFormat(0, runs->w, runs->h, 32, like.format);
    if (!scratch) return out;
    // Clearing first makes fully transparent places come out as 0, and partly transparent ones as
    // blended over black.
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

// Copies count pixels between ranges that must not overlap. A count of zero writes nothing.
void copyPixels(uint32_t* to, const uint32_t* from, int count) {
#if defined(__SSE2__)
    // Spans of a sprite's width are the common case: four pixels a move, the last move
    // overlapping the one before rather than a pixel at a time, and no call of memcpy, whose
    // start costs as much as such a copy.
    if (count >= 4 && count <= 128) {
        int i = 0;
        for (; i + 4 <= count; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        // For 10 pixels the loop moves 0 to 7 and this move takes 6 to 9, writing 6 and 7 again
        // with the same values. It needs at least four pixels, which the range check above
        // ensures.
        if (i < count)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 4),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - 4)));
        return;
    }
#endif
    // With SSE2 compiled in, only counts below 4 get here; without it, everything under 16 does.
    if (count < 16) {
        for (int i = 0; i < count; ++i) to[i] = from[i];
        return;
    }
    std::memcpy(to, from, static_cast<size_t>(count) * 4);
}

// Draws only the listed spans of each row, so the gaps between them leave the surface untouched.
// Span ends are exclusive and count from the picture's left edge. The surface must have four bytes
// a pixel in the same layout as the picture, and clip must lie inside it, since nothing else
// bounds the writes.
void copySpans(const SpanPicture& picture, SDL_Surface* onto, const SDL_Rect& clip, int x, int y) {
    const int rows = static_cast<int>(picture.spans->size());
    const int top = std::max(y, clip.y), bottom = std::min(y + rows, clip.y + clip.h);
    const int left = clip.x, right = clip.x + clip.w;
    for (int row = top; row < bottom; ++row) {
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(onto->pixels) +
                                               static_cast<ptrdiff_t>(row) * onto->pitch);
        const uint32_t* from = picture.pixels + static_cast<size_t>(row - y) * picture.width;
        for (const auto& [s0, s1] : (*picture.spans)[static_cast<size_t>(row - y)]) {
            // At x 10, a span 3 to 8 covers columns 13 to 18; a clip starting at 15 leaves 15 to
            // 18, read from picture column 5. A span wholly outside gives c1 <= c0 and is skipped.
            const int c0 = std::max(x + s0, left), c1 = std::min(x + s1, right);
            if (c1 > c0) copyPixels(to + c0, from + (c0 - x), c1 - c0);
        }
    }
}

// Here pitch counts pixels of the source, while the surface's own pitch counts bytes. As in
// copySpans, clip must lie inside the surface.
void copyBlock(const uint32_t* pixels, int pitch, int width, int height, SDL_Surface* onto,
               const SDL_Rect& clip, int x, int y) {
    const int x0 = std::max(x, clip.x), x1 = std::min(x + width, clip.x + clip.w);
    const int y0 = std::max(y, clip.y), y1 = std::min(y + height, clip.y + clip.h);
    // Without this a negative width would become a huge size_t in the memcpy. An empty height
    // needs no check, as the loop then does not run.
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row) {
        uint8_t* to =
            static_cast<uint8_t*>(onto->pixels) + static_cast<ptrdiff_t>(row) * onto->pitch;
        const uint32_t* from = pixels + static_cast<size_t>(row - y) * pitch + (x0 - x);
        std::memcpy(to + static_cast<ptrdiff_t>(x0) * 4, from, static_cast<size_t>(x1 - x0) * 4);
    }
}

namespace {

// v / 255 rounded down, for v up to 255 * 255.
constexpr unsigned div255(unsigned v) { return (v + 1 + (v >> 8)) >> 8; }

#if defined(QUINDLE_AVX2)
// The same sums as blendRow32, eight pixels at a time where the processor has AVX2.
__attribute__((target("avx2"))) int blendRow32Avx2(const uint32_t* from, uint32_t* to, int count,
                                                   unsigned inva, uint32_t add, uint32_t keep) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mul = _mm256_set1_epi16(static_cast<short>(inva));
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i addv = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(add)), zero);
    const __m256i keepv = _mm256_set1_epi32(static_cast<int>(keep));
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k));
        // Bytes are widened to 16 bits within each 128-bit half, and the pack below works on the
        // same halves, so the pixels return to their original order.
        __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), mul);
        __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), mul);
        lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(lo, one), _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(hi, one), _mm256_srli_epi16(hi, 8)), 8);
        const __m256i out =
            _mm256_packus_epi16(_mm256_add_epi16(lo, addv), _mm256_add_epi16(hi, addv));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), _mm256_and_si256(out, keepv));
    }
    // The count done is a multiple of eight; blendRow32 carries on from there.
    return k;
}
#endif

// Blends `count` pixels of `from` into `to` (the same pixels, or others not overlapping them).
void blendRow32(const uint32_t* from, uint32_t* to, int count, unsigned inva, uint32_t add,
                uint32_t keep) {
    int k = 0;
#if defined(QUINDLE_AVX2)
    // The AVX2 function may run only on a processor that has it. The static makes this question
    // asked once.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) k = blendRow32Avx2(from, to, count, inva, add, keep);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i mul = _mm_set1_epi16(static_cast<short>(inva));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i addv = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(add)), zero);
    const __m128i keepv = _mm_set1_epi32(static_cast<int>(keep));
    // After AVX2 at most one group of four is left: 15 pixels go as 8, then 4, then 3 singly.
    for (; k + 4 <= count; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mul);
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mul);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, one), _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, one), _mm_srli_epi16(hi, 8)), 8);
        const __m128i out = _mm_packus_epi16(_mm_add_epi16(lo, addv), _mm_add_epi16(hi, addv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_and_si128(out, keepv));
    }
#endif
    // Each channel is at most inva + a = 255, so no sum carries into the next channel. With inva
    // 127, a channel of 200 becomes 99 before add's part goes on top.
    for (; k < count; ++k) {
        const uint32_t v = from[k];
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= (div255(inva * ((v >> s) & 255u)) + ((add >> s) & 255u)) << s;
        to[k] = out & keep;
    }
}

}  // namespace

// Blends one colour at the given opacity over area, reading from `from` and writing to onto at the
// same coordinates. The source must share onto's pixel layout, and area must lie inside both, as
// nothing is clipped. Returns false, with nothing written, for a layout not handled here.
bool blendRect(SDL_Surface* onto, const SDL_Rect& area, uint8_t r, uint8_t g, uint8_t b,
               uint8_t alpha, const SDL_Surface* from) {
    const SDL_PixelFormat& f = *onto->format;
    // Null means blending in place, which works because pixels are loaded before they are stored.
    if (!from) from = onto;
    const auto* source = static_cast<const uint8_t*>(from->pixels);
    // Opacity 255 makes inva 0, a plain fill; opacity 0 makes it 255 and adds nothing, so the
    // colours stay as they were.
    const unsigned a = alpha, inva = 255u - a;
    // SDL works the opacity into the colour first.
    const unsigned pr = div255(r * a), pg = div255(g * a), pb = div255(b * a);
    auto* base = static_cast<uint8_t*>(onto->pixels);
    if (f.BytesPerPixel == 4 && f.Rmask == 0xFF0000u && f.Gmask == 0xFF00u && f.Bmask == 0xFFu &&
        (f.Amask == 0 || f.Amask == 0xFF000000u)) {
        // Without alpha SDL writes the top byte as 0; with it, alpha blends like the others.
        const uint32_t add = (f.Amask ? a << 24 : 0) | (pr << 16) | (pg << 8) | pb;
        const uint32_t keep = f.Amask ? 0xFFFFFFFFu : 0x00FFFFFFu;
        for (int row = area.y; row < area.y + area.h; ++row)
            blendRow32(
                reinterpret_cast<const uint32_t*>(source +
                                                  static_cast<ptrdiff_t>(row) * from->pitch) +
                    area.x,
                reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(row) * onto->pitch) +
                    area.x,
                area.w, inva, add, keep);
        return true;
    }
    if (f.BytesPerPixel == 2 && f.Rmask == 0xF800u && f.Gmask == 0x07E0u && f.Bmask == 0x001Fu) {
        // Each 5- or 6-bit channel widened to 8 bits as SDL widens it, blended, then cut back.
        uint16_t table[3][64];
        // Green uses all 64 entries, red and blue only the first 32; v & 31 merely repeats those.
        // With inva 127 and pr 100, red 31 widens to 255, blends to 227 and is stored as 28.
        for (unsigned v = 0; v < 64; ++v) {
            Uint8 cr = 0, cg = 0, cb = 0;
            SDL_GetRGB(static_cast<Uint32>(((v & 31) << 11) | (v << 5) | (v & 31)), &f, &cr, &cg,
                       &cb);
            table[0][v] = static_cast<uint16_t>(((div255(inva * cr) + pr) >> 3) << 11);
            table[1][v] = static_cast<uint16_t>(((div255(inva * cg) + pg) >> 2) << 5);
            table[2][v] = static_cast<uint16_t>((div255(inva * cb) + pb) >> 3);
        }
        for (int row = area.y; row < area.y + area.h; ++row) {
            auto* px =
                reinterpret_cast<uint16_t*>(base + static_cast<ptrdiff_t>(row) * onto->pitch) +
                area.x;
            const auto* in = reinterpret_cast<const uint16_t*>(
                                 source + static_cast<ptrdiff_t>(row) * from->pitch) +
                             area.x;
            for (int k = 0; k < area.w; ++k) {
                const unsigned v = in[k];
                // The three entries are already shifted into separate bits, so combining them
                // needs only an OR.
                px[k] = static_cast<uint16_t>(table[0][v >> 11] | table[1][(v >> 5) & 63] |
                                              table[2][v & 31]);
            }
        }
        return true;
    }
    return false;
}

namespace {

#if defined(__SSE2__)
// Four pixels widened into 2 x 2 or 3 x 3 blocks, streamed to `multiple` rows whose starts are
// 16-byte aligned: every store a whole 16 bytes, none read back.
template <int multiple>
void streamScaledRow(const uint32_t* from, int w, uint8_t* first, int pitch) {
    int k = 0;
    // Four source pixels become `multiple` whole vectors, written to each of the rows. The starts
    // must be aligned, because a streaming store to an unaligned address faults.
    for (; k + 4 <= w; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        __m128i out[multiple];
        if constexpr (multiple == 2) {
            // Pixels 0 1 2 3 become 0 0 1 1 and 2 2 3 3.
            out[0] = _mm_unpacklo_epi32(v, v);
            out[1] = _mm_unpackhi_epi32(v, v);
        } else {
            // _MM_SHUFFLE lists the highest lane first, so the three vectors read 0 0 0 1, 1 1 2 2
            // and 2 3 3 3.
            out[0] = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0));
            out[1] = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1));
            out[2] = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2));
        }
        for (int m = 0; m < multiple; ++m) {
            auto* to = reinterpret_cast<__m128i*>(first + static_cast<ptrdiff_t>(m) * pitch) +
                       k * multiple / 4;
            for (int part = 0; part < multiple; ++part) _mm_stream_si128(to + part, out[part]);
        }
    }
    // Up to three pixels remain when w is not a multiple of four; they are written singly.
    for (; k < w; ++k)
        for (int m = 0; m < multiple; ++m)
            for (int n = 0; n < multiple; ++n)
                reinterpret_cast<uint32_t*>(first + static_cast<ptrdiff_t>(m) *
                                                        pitch)[k * multiple + n] = from[k];
}
#endif

}  // namespace

// Enlarges the picture by a whole factor with its top left at x, y of onto. Both surfaces need
// four bytes a pixel in the same layout, and the enlarged picture must fit, since there is no
// clipping.
void copyScaled(const SDL_Surface* picture, SDL_Surface* onto, int x, int y, int multiple) {
    const int w = picture->w;
    const auto rowOf = [&](int row) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->pixels) +
                                                 static_cast<ptrdiff_t>(row) * picture->pitch);
    };
    // Start of the first of the rows that one picture row fills: with y 60 and multiple 2, row 10
    // begins at row 80.
    const auto firstOf = [&](int row) {
        return static_cast<uint8_t*>(onto->pixels) +
               static_cast<ptrdiff_t>(y + row * multiple) * onto->pitch +
               static_cast<ptrdiff_t>(x) * 4;
    };
#if defined(__SSE2__)
    // The window's memory is cold at every present: plain stores would first read every line.
    const bool aligned =
        (reinterpret_cast<uintptr_t>(firstOf(0)) % 16) == 0 && onto->pitch % 16 == 0;
    // An aligned first row and a pitch divisible by 16 make every row start aligned. Other factors
    // and positions take the general path below.
    if (aligned && (multiple == 2 || multiple == 3)) {
        for (int row = 0; row < picture->h; ++row) {
            if (multiple == 2)
                streamScaledRow<2>(rowOf(row), w, firstOf(row), onto->pitch);
            else
                streamScaledRow<3>(rowOf(row), w, firstOf(row), onto->pitch);
        }
        endStreaming();
        return;
    }
#endif
    // A row widened in the cache, then copied to its rows of the window.
    std::vector<uint32_t> wide(static_cast<size_t>(w) * static_cast<size_t>(multiple));
    const int bytes = static_cast<int>(wide.size() * 4);
    for (int row = 0; row < picture->h; ++row) {
        const uint32_t* from = rowOf(row);
        for (int k = 0; k < w; ++k)
            for (int m = 0; m < multiple; ++m)
                wide[static_cast<size_t>(k * multiple + m)] = from[k];
        // The widened row is built once and reused for its copies; copyStreaming aligns itself, so
        // any x will do.
        for (int m = 0; m < multiple; ++m)
            copyStreaming(firstOf(row) + static_cast<ptrdiff_t>(m) * onto->pitch,
                          reinterpret_cast<const uint8_t*>(wide.data()), bytes);
    }
    // One fence after the last row covers all the streamed copies.
    endStreaming();
}

}  // namespace quindle
