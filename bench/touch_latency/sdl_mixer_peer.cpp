// The peer of the touch-to-sound harness: the smallest event-driven SDL program that plays a sound
// through SDL_mixer when the left mouse button goes down. Its window shows one colour, drawn when
// the window is shown or exposed and never again; otherwise it waits on the event queue, so its
// figures are those of the event wait and the sound, with no drawing of its own in them.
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
    auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 40, 60, 90, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    };
    draw();
    for (bool running = true; running;) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, -1)) break; // (the probe times this call, not SDL_WaitEvent)
        do {
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
                Mix_PlayChannel(-1, sound, 0);
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN))
                draw();
        } while (SDL_PollEvent(&e));
    }
    Mix_FreeChunk(sound);
    Mix_CloseAudio();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
