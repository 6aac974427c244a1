#include "engine/platform/desktop/sdl/SdlSurfacePresenter.h"

#include "engine/platform/desktop/sdl/SdlBarRects.h"
#include "engine/render/software/SoftwareRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng {

namespace {

constexpr int kEdgeDepth = LetterboxBars::kEdgeDepth;
// Pixels converted and sent in one piece when the caller looks for input between pieces (half
// a megabyte): on a quiet machine some 0.3 ms of conversion and of the window system's copy,
// where a whole 1917 x 1080 frame takes 1.5.
constexpr int kPiecePixels = 1 << 17;

// Where a 32-bit surface keeps red, green and blue.
struct Shifts {
    int r, g, b;
};

bool shiftsOf(const SDL_PixelFormat* f, Shifts& s) {
    if (f->BytesPerPixel != 4) return false;
    s = {f->Rshift, f->Gshift, f->Bshift};
    return f->Rmask == (0xFFu << s.r) && f->Gmask == (0xFFu << s.g) && f->Bmask == (0xFFu << s.b);
}

// RGBA words to BGRA ones, four at a time where SSE2 is there (every x86-64).
void swapRedAndBlue(const uint32_t* in, uint32_t* out, int n, uint32_t opaque) {
    auto one = [&](int i) {
        const uint32_t p = in[i];
        out[i] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | ((p >> 16) & 0xFFu) | opaque;
    };
    int i = 0;
#ifdef __SSE2__
    // Streaming stores: the window system reads these pixels, we never do, so they need not be
    // fetched into our cache first (the surface is shared with the X server).
    for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 15) != 0; ++i)
        one(i);
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF), alpha = _mm_set1_epi32(int(opaque));
    for (; i + 4 <= n; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i rb = _mm_and_si128(p, redBlue);
        __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        __m128i q = _mm_or_si128(_mm_or_si128(_mm_andnot_si128(redBlue, p), swapped), alpha);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), q);
    }
#endif
    for (; i < n; ++i)
        one(i);
}

} // namespace

void SdlSurfacePresenter::copyRect(const SoftwareRenderer& frame, SDL_Surface* surface, int x0, int y0,
                                   int x1, int y1, int atX, int atY) const {
    const uint8_t* src = frame.framebuffer();
    Shifts s{};
    const bool direct = shiftsOf(surface->format, s);
    const uint32_t opaque = surface->format->Amask; // an alpha channel, if any, shows opaque
    for (int y = y0; y < y1; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(src + size_t(y) * frame.pitch()) + x0;
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    size_t(atY + y - y0) * size_t(surface->pitch)) +
                        atX;
        const int n = x1 - x0;
        if (!direct) {
            SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_RGBA32, in, n * 4, surface->format->format, out,
                              surface->pitch);
        } else if (s.r == 0 && s.g == 8 && s.b == 16) {
            std::memcpy(out, in, size_t(n) * 4);
        } else if (s.r == 16 && s.g == 8 && s.b == 0) {
            swapRedAndBlue(in, out, n, opaque); // X11's usual XRGB
        } else {
            // The frame is opaque and premultiplied: its colours are what the screen shows.
            for (int i = 0; i < n; ++i) {
                const uint32_t p = in[i];
                out[i] = (p & 0xFFu) << s.r | ((p >> 8) & 0xFFu) << s.g | ((p >> 16) & 0xFFu) << s.b | opaque;
            }
        }
    }
}

std::vector<SDL_Rect> SdlSurfacePresenter::fillBars(SDL_Surface* surface, const Letterbox& box) const {
    const bool sides = box.barsAtSides();
    const std::array<SDL_Rect, 2> rects = barRects(box);
    const std::vector<uint8_t>* colours[2] = {&bars_.first, &bars_.second};
    for (int i = 0; i < 2; ++i) {
        const SDL_Rect& r = rects[i];
        const std::vector<uint8_t>& c = *colours[i];
        // One colour per screen row of a side bar, per screen column of a top or bottom bar.
        for (int k = 0, n = sides ? r.h : r.w; k < n; ++k) {
            const size_t at = size_t(sides ? r.y + k : r.x + k) * 4;
            if (at + 4 > c.size()) break;
            SDL_Rect line = sides ? SDL_Rect{r.x, r.y + k, r.w, 1} : SDL_Rect{r.x + k, r.y, 1, r.h};
            SDL_FillRect(surface, &line, SDL_MapRGB(surface->format, c[at], c[at + 1], c[at + 2]));
        }
    }
    return {rects[0], rects[1]};
}

void SdlSurfacePresenter::present(const SoftwareRenderer& frame, const Letterbox& box, bool whole,
                                  const std::function<void()>& betweenPieces) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || frame.width() <= 0 || frame.height() <= 0) return;
    const bool oneToOne = frame.width() == box.width && frame.height() == box.height;
    whole = whole || surface != shown_ || surface->w != shownW_ || surface->h != shownH_ ||
            !(box.x == shownBox_.x && box.y == shownBox_.y && box.width == shownBox_.width &&
              box.height == shownBox_.height) ||
            !oneToOne;
    // Whatever bars and view leave (a window between sizes) stays black.
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    std::vector<SDL_Rect> sent;
    // What is converted goes up before the next piece is converted, so the window system's copy
    // of a busy frame is cut into pieces too, with the caller's look between them. The surface
    // outlives a resize polled between pieces (SDL only marks it stale): later pieces stay safe.
    auto send = [&] {
        if (sent.empty()) return;
#ifdef __SSE2__
        _mm_sfence(); // the streamed pixels are in memory before the window system reads them
#endif
        SDL_UpdateWindowSurfaceRects(window_, sent.data(), int(sent.size()));
        sent.clear();
    };
    auto pieceDone = [&] {
        if (!betweenPieces) return;
        send();
        betweenPieces();
    };
    bool barsChanged = !box.fillsScreen() && whole;
    if (!whole) {
        int converted = 0;
        for (const swr::PixelRect& r : frame.damage()) {
            const int x0 = std::clamp(r.x0, 0, box.width), x1 = std::clamp(r.x1, 0, box.width);
            const int y0 = std::clamp(r.y0, 0, box.height), y1 = std::clamp(r.y1, 0, box.height);
            if (x0 >= x1 || y0 >= y1) continue;
            const int pieceRows = betweenPieces ? std::max(1, kPiecePixels / (x1 - x0)) : y1 - y0;
            for (int y = y0; y < y1; y += pieceRows) {
                const int end = std::min(y1, y + pieceRows);
                if (converted >= kPiecePixels) {
                    pieceDone();
                    converted = 0;
                }
                if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
                copyRect(frame, surface, x0, y, x1, end, box.x + x0, box.y + y);
                if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
                sent.push_back(SDL_Rect{box.x + x0, box.y + y, x1 - x0, end - y});
                converted += (x1 - x0) * (end - y);
            }
            // The bars follow the outer pixels on their sides.
            if (box.barsAtSides() ? x0 < kEdgeDepth || x1 > box.width - kEdgeDepth
                                  : y0 < kEdgeDepth || y1 > box.height - kEdgeDepth)
                barsChanged = !box.fillsScreen();
        }
        pieceDone();
    } else if (oneToOne) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        copyRect(frame, surface, 0, 0, frame.width(), frame.height(), box.x, box.y);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        // The frame right after a resize, drawn at the old size: scaled into the view's place.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.framebuffer()),
                                                               frame.width(), frame.height(), 32,
                                                               int(frame.pitch()), SDL_PIXELFORMAT_RGBA32);
        if (from) {
            SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
            SDL_Rect to{box.x, box.y, box.width, box.height};
            SDL_BlitScaled(from, nullptr, surface, &to);
            SDL_FreeSurface(from);
        }
    }
    if (barsChanged) {
        // Two bars of a phone's screen are a whole piece each.
        bars_.update(box, frame.framebuffer(), frame.pitch(), frame.width(), frame.height());
        for (const SDL_Rect& r : fillBars(surface, box))
            if (r.w > 0 && r.h > 0) {
                sent.push_back(r);
                if (!whole) pieceDone();
            }
    }
    if (whole) {
#ifdef __SSE2__
        _mm_sfence();
#endif
        SDL_UpdateWindowSurface(window_);
    } else {
        send();
    }
    shown_ = surface;
    shownW_ = surface->w;
    shownH_ = surface->h;
    shownBox_ = box;
}

} // namespace eng
