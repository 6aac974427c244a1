#pragma once
// Musical-note particles flying out of a key. Each key owns three emitters, one per note
// shape of its colour; a press starts one of them at random.
#include "engine/base/RefVector.h"
#include "engine/particles/ParticleSystemQuad.h"

#include <string>

using EmitterList = eng::RefVector<eng::ParticleSystemQuad>;

// A new idle emitter whose texture is the texture-cache entry named imageName.
eng::ParticleSystemQuad* createNotesEmitter(const std::string& imageName);

// Moves all three to position; one (chosen at random) emits: 100/s for 0.2 s then 25/s when
// burst, else 25/s; the others are silenced.
void playNotesEmitterAt(eng::Vec2 position, EmitterList* emitters, bool burst);

// One (chosen at random) emits at rate for duration seconds, then stops.
void playNotesEmitterOnce(eng::Vec2 position, EmitterList* emitters, int rate, float duration);

// Every emitter stops emitting at once; particles already out live on.
void stopEmitters(EmitterList* emitters);
