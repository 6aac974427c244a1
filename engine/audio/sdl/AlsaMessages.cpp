#include "engine/audio/sdl/AlsaMessages.h"

#include <dlfcn.h>

namespace eng::audio {

namespace {

// ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void quietAlsaMessages() {
    // Opened, not linked: SDL loads the same library by name later and gets this one, handler
    // included. The handle stays open for the rest of the process, as SDL's does.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&dropAlsaMessage);
}

} // namespace eng::audio
