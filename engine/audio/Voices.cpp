#include "engine/audio/Voices.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace eng::audio {

Voices::Voices(Mixer& mixer, SoundCache& cache, std::string& lastError)
    : mixer_(mixer), cache_(cache), lastError_(lastError) {
    freeSlots_.reserve(Mixer::kMaxSlots);
    for (int s = Mixer::kMaxSlots - 1; s >= 0; --s)
        freeSlots_.push_back(uint16_t(s));
}

int Voices::play(const std::string& path, bool loop, float volume) {
    sync();
    Pcm pcm = cache_.load(path);
    if (!pcm) return AudioEngine::INVALID_AUDIO_ID;
    if (freeSlots_.empty()) {
        // Every slot still holds a fading voice that the mixer has not released yet (hundreds of
        // starts within a few milliseconds); the voices already playing are left alone.
        lastError_ = "too many sounds started at once";
        return AudioEngine::INVALID_AUDIO_ID;
    }
    while (int(voices_.size()) >= maxInstances_)
        yieldOldest();
    int id = newId();
    Voice v;
    v.slot = freeSlots_.back();
    freeSlots_.pop_back();
    v.pcm = pcm;
    v.volume = clampVolume(volume, 1.0f);
    v.order = ++order_;
    v.generation = ++slotGeneration_[v.slot];
    v.playGeneration = v.generation;
    slotData_[v.slot] = pcm;
    MixerCommand c;
    c.type = MixerCommand::Type::Play;
    c.slot = uint16_t(v.slot);
    c.id = id;
    c.sound = pcm.get();
    c.volume = v.volume;
    c.loop = loop;
    c.generation = v.generation;
    send(c);
    voices_.emplace(id, std::move(v));
    return id;
}

void Voices::stop(int id) {
    sync();
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    command(MixerCommand::Type::Stop, id, it->second);
    voices_.erase(it); // the slot and data stay held until the mixer reports the fade is over
}

void Voices::stopAll() {
    sync();
    for (auto& [id, v] : voices_)
        command(MixerCommand::Type::Stop, id, v);
    voices_.clear();
}

void Voices::pause(int id) {
    sync();
    if (Voice* v = find(id); v && v->state == AudioState::Playing) {
        v->state = AudioState::Paused;
        command(MixerCommand::Type::Pause, id, *v);
    }
}

void Voices::resume(int id) {
    sync();
    if (Voice* v = find(id); v && v->state == AudioState::Paused) {
        v->state = AudioState::Playing;
        command(MixerCommand::Type::Resume, id, *v);
    }
}

void Voices::pauseAll() {
    sync();
    for (auto& [id, v] : voices_) {
        if (v.state != AudioState::Playing) continue;
        v.state = AudioState::Paused;
        command(MixerCommand::Type::Pause, id, v);
    }
}

void Voices::resumeAll() {
    sync();
    for (auto& [id, v] : voices_) {
        if (v.state != AudioState::Paused) continue;
        v.state = AudioState::Playing;
        command(MixerCommand::Type::Resume, id, v);
    }
}

AudioState Voices::state(int id) {
    sync();
    Voice* v = find(id);
    return v ? v->state : AudioState::Unknown;
}

int Voices::voiceCount() {
    sync();
    return int(voices_.size());
}

void Voices::setVolume(int id, float volume) {
    sync();
    Voice* v = find(id);
    if (!v) return;
    v->volume = clampVolume(volume, v->volume);
    MixerCommand c = make(MixerCommand::Type::SetVolume, id, *v);
    c.volume = v->volume;
    send(c);
}

float Voices::volume(int id) {
    sync();
    Voice* v = find(id);
    return v ? v->volume : 0.0f;
}

bool Voices::seek(int id, float seconds) {
    sync();
    Voice* v = find(id);
    if (!v || !(seconds >= 0.0f) || double(seconds) > v->pcm->seconds()) return false;
    v->pendingFrame = double(seconds) * v->pcm->sampleRate;
    v->generation = ++slotGeneration_[v->slot];
    MixerCommand c = make(MixerCommand::Type::Seek, id, *v);
    c.frame = v->pendingFrame;
    c.generation = v->generation;
    send(c);
    return true;
}

float Voices::position(int id) {
    sync();
    Voice* v = find(id);
    if (!v) return AudioEngine::TIME_UNKNOWN;
    double frame =
        mixer_.slotGeneration(v->slot) == v->generation ? mixer_.slotPosition(v->slot) : v->pendingFrame;
    return float(std::min(frame, double(v->pcm->frames())) / v->pcm->sampleRate);
}

float Voices::duration(int id) {
    sync();
    Voice* v = find(id);
    return v ? float(v->pcm->seconds()) : AudioEngine::TIME_UNKNOWN;
}

float Voices::fileDuration(const std::string& path) {
    Pcm pcm = cache_.load(path);
    return pcm ? float(pcm->seconds()) : AudioEngine::TIME_UNKNOWN;
}

bool Voices::setMaxInstances(int count) {
    if (count < 1 || count > AudioEngine::kMaxInstancesLimit) return false;
    maxInstances_ = count;
    return true;
}

int64_t Voices::firstOutputFrame(int id) {
    sync();
    if (Voice* v = find(id)) {
        // Until the mixer has taken this voice's Play, the slot still shows its last voice's frame.
        if (int32_t(mixer_.slotGeneration(v->slot) - v->playGeneration) < 0) return -1;
        return mixer_.slotFirstOutputFrame(v->slot);
    }
    for (const auto& [doneId, frame] : finished_)
        if (doneId == id) return frame;
    return -1;
}

float Voices::clampVolume(float volume, float fallback) {
    if (std::isnan(volume)) return fallback;
    return std::clamp(volume, 0.0f, 1.0f);
}

Voices::Voice* Voices::find(int id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

int Voices::newId() {
    do {
        nextId_ = nextId_ >= INT_MAX ? 1 : nextId_ + 1;
    } while (voices_.count(nextId_) || slotOwnedBy(nextId_));
    return nextId_;
}

bool Voices::slotOwnedBy(int id) const {
    for (int s = 0; s < Mixer::kMaxSlots; ++s)
        if (slotData_[s] && slotId_[s] == id) return true;
    return false;
}

MixerCommand Voices::make(MixerCommand::Type type, int id, const Voice& v) const {
    MixerCommand c;
    c.type = type;
    c.slot = uint16_t(v.slot);
    c.id = id;
    return c;
}

void Voices::send(const MixerCommand& c) {
    if (c.type == MixerCommand::Type::Play) slotId_[c.slot] = c.id;
    if (backlog_.empty() && mixer_.post(c)) return;
    backlog_.push_back(c);
}

void Voices::flush() {
    while (!backlog_.empty() && mixer_.post(backlog_.front()))
        backlog_.pop_front();
}

void Voices::drainEvents() {
    MixerEvent e;
    while (mixer_.pollEvent(e)) {
        // Released here, on the main thread, never in the callback.
        slotData_[e.slot].reset();
        freeSlots_.push_back(e.slot);
        auto it = voices_.find(e.id);
        if (it != voices_.end() && it->second.slot == e.slot) voices_.erase(it);
        finished_[finishedNext_] = {e.id, e.firstOutputFrame};
        finishedNext_ = (finishedNext_ + 1) % finished_.size();
    }
}

void Voices::sync() {
    flush();
    drainEvents();
}

void Voices::yieldOldest() {
    auto oldest = voices_.begin();
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
        if (it->second.order < oldest->second.order) oldest = it;
    command(MixerCommand::Type::Stop, oldest->first, oldest->second);
    voices_.erase(oldest);
}
} // namespace eng::audio
