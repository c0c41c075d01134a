// The yardstick of bench/binary_cpu.sh: the least an SDL program can do at the game's rate, a
// 640 x 480 window cleared and presented on a schedule of absolute deadlines, on whatever
// renderer SDL_RENDER_DRIVER names, in a window of the size times <scale> (1 unless given).
// Usage: minimal_sdl <frames a second> <seconds> [<scale>]
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3 || std::strncmp(argv[1], "--", 2) == 0) {
        // bench/run starts every program in bench/; this one only serves binary_cpu.sh.
        std::puts("minimal_sdl: the yardstick of bench/binary_cpu.sh, nothing to measure alone");
        return 0;
    }
    const int hertz = std::atoi(argv[1]);
    const double seconds = std::atof(argv[2]);
    const int scale = argc > 3 ? std::atoi(argv[3]) : 1;
    if (scale < 1) return 2;
    if (hertz <= 0 || seconds <= 0) return 2;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // As the game does: a software renderer's window shown by the system's own framebuffer,
    // not through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("minimal_sdl", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (long frame = 1;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        const auto next = start + std::chrono::microseconds(frame * 1000000 / hertz);
        if (next >= end) break;
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
