#pragma once
// All sound goes through these: base names without extension, the "soundOn" / "musicOn"
// settings read at every play, forwarded to the engine's id-based player.
#include "engine/base/LoadJob.h"

#include <cstdint>
#include <string>

extern int32_t backgroundMusicSoundId;

int uPlayEffect(std::string name, bool loop, float volume);
void uPlayBackgroundMusic(std::string name, bool loop);
void uStopBackgroundMusic();
bool uIsBackgroundMusicPlaying();
void uStopEffect(uint32_t id);
void uPauseEffect(uint32_t id);
void uResumeEffect(uint32_t id);
bool uIsEffectPlaying(uint32_t id);
void uPreloadEffect(std::string name);
// uPreloadEffect in two steps, for loading many sounds at once (eng::ParallelLoader).
eng::LoadJob uPreloadEffectJob(std::string name);
void uUnloadEffect(std::string name);
void uSetEffectVolume(uint32_t id, float volume);
float uGetEffectVolume(uint32_t id);
void uSeekEffect(uint32_t id, float seconds);
float uGetEffectDuration(uint32_t id);
float uGetEffectPosition(uint32_t id);

// The file a sound name is read from: name + "." + "ogg".
std::string soundFileFor(std::string name);
