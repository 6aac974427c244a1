// The timeline part of a scene file: fps, end frame and key-frame tracks.
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneParse.h"

#include <set>

namespace eng::scenefile {

namespace {

// readTrack casts an index in this table to ActionTimeline::Property, so the order must match the
// enumerators' values. A new entry also needs the loop bound and the message in readTrack and a
// case in readKeyValue.
const char* const kProperties[] = {"position", "rotation", "scale", "visible", "frame"};

bool readKeyValue(Context& c, const Json& v, const std::string& place, ActionTimeline::Property p,
                  ActionTimeline::Key& k) {
    switch (p) {
    case ActionTimeline::Property::POSITION:
        return readPair(c, v, place, "x, y", k.value);
    case ActionTimeline::Property::ROTATION:
        return readNumber(c, v, place, k.value.x);
    case ActionTimeline::Property::SCALE:
        return readScale(c, v, place, k.value);
    case ActionTimeline::Property::VISIBLE:
        return readBool(c, v, place, k.flag);
    case ActionTimeline::Property::FRAME:
        return readString(c, v, place, k.name);
    }
    return false;
}

// Fills t step by step and leaves it partly filled on failure, so the caller must drop it then.
// "property" is settled before the keys are read, because it decides what type each "v" must have.
bool readTrack(Context& c, const Json& v, const std::string& place, ActionTimeline::Track& t) {
    if (!v.is_object()) return c.fail(place, "expected a track object");
    if (!checkKeys(c, v, place, {{"node", "property", "keys"}})) return false;
    auto node = v.find("node");
    if (node == v.end()) return c.fail(key(place, "node"), "missing");
    if (!readString(c, *node, key(place, "node"), t.node)) return false;
    auto prop = v.find("property");
    if (prop == v.end()) return c.fail(key(place, "property"), "missing");
    std::string p;
    if (!readString(c, *prop, key(place, "property"), p)) return false;
    int found = -1;
    for (int i = 0; i < 5; ++i)
        if (p == kProperties[i]) found = i;
    if (found < 0)
        return c.fail(key(place, "property"),
                      "expected one of position, rotation, scale, visible, frame, got \"" + p + "\"");
    t.property = ActionTimeline::Property(found);
    auto keys = v.find("keys");
    std::string keysPlace = key(place, "keys");
    if (keys == v.end()) return c.fail(keysPlace, "missing");
    if (!keys->is_array()) return c.fail(keysPlace, "expected an array of keys");
    // Keys may stand in any order in the file and are stored in that order. The set exists to
    // catch a repeated frame: with frames 0, 30, 0 the third key fails at keys[2].f.
    std::set<int> frames;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& kv = (*keys)[i];
        std::string kp = index(keysPlace, i);
        if (!kv.is_object()) return c.fail(kp, "expected {\"f\": frame, \"v\": value}");
        if (!checkKeys(c, kv, kp, {{"f", "v"}})) return false;
        auto f = kv.find("f");
        auto val = kv.find("v");
        if (f == kv.end()) return c.fail(key(kp, "f"), "missing");
        if (val == kv.end()) return c.fail(key(kp, "v"), "missing");
        ActionTimeline::Key k;
        if (!readInt(c, *f, key(kp, "f"), k.frame)) return false;
        if (k.frame < 0) return c.fail(key(kp, "f"), "expected a frame of 0 or more");
        if (!frames.insert(k.frame).second) return c.fail(key(kp, "f"), "a second key for the same frame");
        if (!readKeyValue(c, *val, key(kp, "v"), t.property, k)) return false;
        t.keys.push_back(std::move(k));
    }
    return true;
}

} // namespace

// Missing members get defaults: 60 frames per second, no tracks, and an end taken from the keys. t
// changes as reading goes on, so after false it may hold the rate and some tracks;
// timelineFromText then returns null instead of it.
bool readTimeline(Context& c, const Json& v, const std::string& place, ActionTimeline& t) {
    if (!v.is_object()) return c.fail(place, "expected a timeline object");
    if (!checkKeys(c, v, place, {{"fps", "end", "tracks"}})) return false;
    float fps = 60;
    if (auto f = v.find("fps"); f != v.end()) {
        if (!readNumber(c, *f, key(place, "fps"), fps)) return false;
        // 0 is refused and 1000 is accepted.
        if (fps <= 0 || fps > 1000) return c.fail(key(place, "fps"), "expected a rate from 0 to 1000");
    }
    t.setFps(fps);
    // The highest frame over the tracks read so far: one track with keys at 0 and 30 and another
    // at 12 and 45 give 45. It stays 0 when there are no keys.
    int lastKey = 0;
    if (auto tracks = v.find("tracks"); tracks != v.end()) {
        std::string tp = key(place, "tracks");
        if (!tracks->is_array()) return c.fail(tp, "expected an array of tracks");
        for (size_t i = 0; i < tracks->size(); ++i) {
            ActionTimeline::Track tr;
            if (!readTrack(c, (*tracks)[i], index(tp, i), tr)) return false;
            for (const auto& k : tr.keys)
                lastKey = std::max(lastKey, k.frame);
            t.addTrack(std::move(tr));
        }
    }
    int end = lastKey; // without "end", the last key ends the timeline
    // An explicit "end" replaces the computed one and may lie before or after the last key: with
    // keys up to 45, an "end" of 40 sets 40.
    if (auto e = v.find("end"); e != v.end()) {
        if (!readInt(c, *e, key(place, "end"), end)) return false;
        if (end < 0) return c.fail(key(place, "end"), "expected a frame of 0 or more");
    }
    t.setEndFrame(end);
    return true;
}

} // namespace eng::scenefile
