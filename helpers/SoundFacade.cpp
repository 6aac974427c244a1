/*
 * Forwards sound calls to the audio engine, adding the file extension to names and converting ids
 * to the engine's int. The state kept here is the id of the current background music, -1 before
 * the first play and after a stop. Settings are consulted when a sound starts, so switching one
 * off does not silence what is already playing.
 */
#include "helpers/SoundFacade.h"

#include "engine/audio/AudioEngine.h"
#include "engine/io/UserDefault.h"

int32_t backgroundMusicSoundId = -1;

namespace {
constexpr const char* kSoundExtension = "ogg";

bool settingOn(const char* key) {
    // A setting that was never stored counts as on.
    return eng::UserDefault::getInstance().getBoolForKey(key, true);
}
} // namespace

std::string soundFileFor(std::string name) {
    name.append(".");
    name.append(kSoundExtension);
    return name;
}

int uPlayEffect(std::string name, bool loop, float volume) {
    // A muted effect returns 0 without reaching the engine.
    if (!settingOn("soundOn")) return 0;
    return eng::AudioEngine::play2d(soundFileFor(std::move(name)), loop, volume);
}

void uPlayBackgroundMusic(std::string name, bool loop) {
    if (!settingOn("musicOn")) return;
    // Music passes through uPlayEffect, so it needs "soundOn" as well as "musicOn". Earlier music
    // is not stopped here and its id is overwritten, so call uStopBackgroundMusic first.
    backgroundMusicSoundId = uPlayEffect(std::move(name), loop, 1.0f);
}

void uStopBackgroundMusic() {
    eng::AudioEngine::stop(backgroundMusicSoundId);
    backgroundMusicSoundId = -1;
}

bool uIsBackgroundMusicPlaying() {
    // An id of -1 survives the trip through uint32_t: it becomes 0xFFFFFFFF and is turned back
    // into -1 before the engine is asked.
    return uIsEffectPlaying(uint32_t(backgroundMusicSoundId));
}

void uStopEffect(uint32_t id) {
    eng::AudioEngine::stop(int(id));
}
void uPauseEffect(uint32_t id) {
    eng::AudioEngine::pause(int(id));
}
void uResumeEffect(uint32_t id) {
    eng::AudioEngine::resume(int(id));
}
bool uIsEffectPlaying(uint32_t id) {
    return eng::AudioEngine::getState(int(id)) == eng::AudioState::Playing;
}
void uPreloadEffect(std::string name) {
    eng::AudioEngine::preload(soundFileFor(std::move(name)));
}
eng::LoadJob uPreloadEffectJob(std::string name) {
    return eng::AudioEngine::preloadJob(soundFileFor(std::move(name)));
}
void uUnloadEffect(std::string name) {
    eng::AudioEngine::uncache(soundFileFor(std::move(name)));
}
void uSetEffectVolume(uint32_t id, float volume) {
    eng::AudioEngine::setVolume(int(id), volume);
}
float uGetEffectVolume(uint32_t id) {
    return eng::AudioEngine::getVolume(int(id));
}
void uSeekEffect(uint32_t id, float seconds) {
    eng::AudioEngine::setCurrentTime(int(id), seconds);
}
float uGetEffectDuration(uint32_t id) {
    return eng::AudioEngine::getDuration(int(id));
}
float uGetEffectPosition(uint32_t id) {
    return eng::AudioEngine::getCurrentTime(int(id));
}
