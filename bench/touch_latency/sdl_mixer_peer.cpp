// The peer of the touch-to-sound harness: the smallest event-driven SDL program that plays a sound
// through SDL_mixer when the left mouse button goes down. Its window shows one colour, drawn when
// the window is shown or exposed and never again; otherwise it waits on the event queue, so its
// figures are those of the event wait and the sound, with no drawing of its own in them.
//
// With --midi it also plays the sound at every note-on reaching its JACK MIDI input, handed to
// its main thread as an event, as the toy's MIDI reader hands notes to the toy's main thread.
//
//   touch_latency_peer SOUND.ogg [WIDTHxHEIGHT] [--midi]
#include <SDL.h>
#include <SDL_mixer.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <cstdio>
#include <cstring>

namespace {

Uint32 noteEvent = 0;
jack_port_t* midiIn = nullptr;

int onCycle(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(midiIn, frames);
    for (uint32_t i = 0, n = jack_midi_get_event_count(buffer); i < n; ++i) {
        jack_midi_event_t e;
        if (jack_midi_event_get(&e, buffer, i) != 0 || e.size < 3) continue;
        if ((e.buffer[0] & 0xF0) != 0x90 || e.buffer[2] == 0) continue;
        SDL_Event note{};
        note.type = noteEvent;
        SDL_PushEvent(&note);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: touch_latency_peer SOUND [WIDTHxHEIGHT]\n");
        return 2;
    }
    int width = 960, height = 640;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
    const bool midi = argc > 3 && std::strcmp(argv[3], "--midi") == 0;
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
    jack_client_t* jack = nullptr;
    if (midi) {
        noteEvent = SDL_RegisterEvents(1);
        jack = jack_client_open("peer_midi", JackNoStartServer, nullptr);
        midiIn = jack ? jack_port_register(jack, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0) : nullptr;
        if (!midiIn || jack_set_process_callback(jack, onCycle, nullptr) != 0 || jack_activate(jack) != 0) {
            std::fprintf(stderr, "peer: no JACK MIDI input\n");
            return 1;
        }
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
            if ((e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) ||
                (noteEvent != 0 && e.type == noteEvent))
                Mix_PlayChannel(-1, sound, 0);
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN))
                draw();
        } while (SDL_PollEvent(&e));
    }
    if (jack) jack_client_close(jack);
    Mix_FreeChunk(sound);
    Mix_CloseAudio();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
