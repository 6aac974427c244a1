// The peer of the touch-to-sound harness: the smallest event-driven SDL program that plays a sound
// through SDL_mixer when the left mouse button goes down. Its window shows one colour at 60 frames
// a second; between frames it waits on the event queue, as the toy's loop does.
//
//   touch_latency_peer SOUND.ogg [WIDTHxHEIGHT]
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: touch_latency_peer SOUND [WIDTHxHEIGHT]\n");
        return 2;
    }
    int width = 960, height = 640;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "peer: %s\n", SDL_GetError());
        return 1;
    }
    // The same request as the toy's: float stereo at 48 kHz in periods of 256 frames.
    if (Mix_OpenAudioDevice(48000, AUDIO_F32SYS, 2, 256, nullptr, 0) != 0) {
        std::fprintf(stderr, "peer: %s\n", Mix_GetError());
        return 1;
    }
    Mix_Chunk* sound = Mix_LoadWAV(argv[1]);
    if (!sound) {
        std::fprintf(stderr, "peer: %s\n", Mix_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "peer: %s\n", SDL_GetError());
        return 1;
    }
    std::fprintf(stderr, "peer: ready\n");
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 interval = frequency / 60, deadline = SDL_GetPerformanceCounter();
    for (bool running = true; running;) {
        SDL_SetRenderDrawColor(renderer, 40, 60, 90, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        deadline += interval;
        if (deadline + interval < SDL_GetPerformanceCounter()) deadline = SDL_GetPerformanceCounter();
        for (;;) {
            Uint64 now = SDL_GetPerformanceCounter();
            if (now >= deadline || !running) break;
            int ms = int((deadline - now) * 1000 / frequency) + 1;
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, ms)) continue;
            do {
                if (e.type == SDL_QUIT) running = false;
                if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
                    Mix_PlayChannel(-1, sound, 0);
            } while (SDL_PollEvent(&e));
        }
    }
    Mix_FreeChunk(sound);
    Mix_CloseAudio();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
