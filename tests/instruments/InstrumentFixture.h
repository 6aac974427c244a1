#pragma once
// The instrument screens on the toy fixture: InstrumentTest<S> starts screen S and finds its keys
// and nodes; Instrument describes a screen to the tables of instruments_test.cpp, which check in
// one place what several screens do alike.
#include "support/ToyFixture.h"

#include "engine/events/TouchInput.h"
#include "engine/scenefile/ActionTimeline.h"
#include "instruments/InstrumentScene.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace toytest {

// Builds and runs screen S; its layer, or null (a failure) when S does not come up.
template <class S> S* startScreen() {
    run(S::createScene());
    S* s = screen<S>();
    EXPECT_NE(s, nullptr);
    return s;
}

inline eng::Sprite* keyOf(const InstrumentScene* s, int k) {
    return s->getKeySprites()->at(size_t(k));
}
// Where key k is drawn: a finger there plays it (its centre, unless its picture leaves that empty).
inline eng::Vec2 keyAt(const InstrumentScene* s, int k) {
    return tapPointOf(keyOf(s, k));
}
inline eng::Node* nodeOf(const InstrumentScene* s, const std::string& name) {
    return s->getRoot()->findDescendant(name);
}
// Fingers landing together in one event on keys (one each), then lifting together.
inline void tapTogether(const InstrumentScene* s, const std::vector<int>& keys) {
    std::vector<eng::TouchInput::Point> points;
    for (size_t f = 0; f < keys.size(); ++f)
        points.push_back({int(f) + 1, keyAt(s, keys[f])});
    eng::TouchInput::instance().touchesBegan(points);
    eng::TouchInput::instance().touchesEnded(points);
}

template <class S> class InstrumentTest : public ToyTest {
protected:
    S* start() { return startScreen<S>(); }
    static eng::Sprite* key(S* s, int k) { return keyOf(s, k); }
    static eng::Vec2 keyAt(S* s, int k) { return toytest::keyAt(s, k); }
    static eng::Node* node(S* s, const std::string& name) { return nodeOf(s, name); }
};

// A screen as the tables see it: how to start it, its scene file, its animation (if any), and
// whether a transition that is under way brings it in.
struct Instrument {
    std::string name;
    std::string file;
    std::function<InstrumentScene*()> start;
    std::function<eng::ActionTimeline*(InstrumentScene*)> timeline;
    std::function<bool()> slidesInFromTop, slidesInFromBottom;
};

template <class S> Instrument instrument(const std::string& name) {
    Instrument i{name,
                 name + "Scene.csb",
                 [] { return static_cast<InstrumentScene*>(startScreen<S>()); },
                 nullptr,
                 [] { return expectSlideFromTopTo<S>() != nullptr; },
                 [] { return expectSlideFromBottomTo<S>() != nullptr; }};
    if constexpr (requires(S * s) { s->getTimeline(); })
        i.timeline = [](InstrumentScene* s) { return static_cast<S*>(s)->getTimeline(); };
    return i;
}

// Table rows that carry their screen print as its name, and name their tests by it.
template <class Row>
requires requires(const Row& r) {
    r.screen.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.screen.name;
}
inline constexpr auto byScreen = [](const auto& info) { return info.param.screen.name; };

} // namespace toytest
