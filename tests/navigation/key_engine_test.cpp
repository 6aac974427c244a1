// The key engine, driven by tables of finger sequences on a row of real key sprites.
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "navigation/MenuLayer.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Step {
    char kind; // 'b' began, 'm' moved, 'e' ended, 'c' cancelled
    std::vector<TouchInput::Point> points;
};

// Keys 0..3 are 100 x 100 at x = 0, 200, 400, 600 (gaps between them); key 4 overlaps key 1
// with a higher tag; key 5 overlaps key 2 with the same tag (key 2 is earlier, so it wins);
// key 6 has tag -1 and is never hit.
struct Rig {
    Layer* layer = nullptr;
    KeySpriteList keys;
    KeySoundList sounds;
    KeyEmitterLists emitters;
    TouchRecordList touches;
    std::vector<int> pressed;
    std::vector<Vec2> fingerMoves;
    EventListenerTouchAllAtOnce* listener = nullptr;

    explicit Rig(bool showKeyWhilePressed = false, bool emitAtTouchPoint = true, Vec2 emitterPosition = {}) {
        Director::getInstance()->reset();
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        struct K {
            float x, y, w, h;
            int tag;
        } spec[] = {{0, 0, 100, 100, 0},   {200, 0, 100, 100, 1},  {400, 0, 100, 100, 2},
                    {600, 0, 100, 100, 3}, {250, 50, 100, 100, 5}, {450, 50, 100, 100, 2},
                    {800, 0, 100, 100, -1}};
        for (int i = 0; i < 7; ++i) {
            Sprite* s = Sprite::create();
            s->setAnchorPoint({0, 0});
            s->setContentSize({spec[i].w, spec[i].h});
            s->setPosition(spec[i].x, spec[i].y);
            s->setTag(spec[i].tag);
            s->setVisible(!showKeyWhilePressed);
            layer->addChild(s);
            keys.pushBack(s);
            sounds.push_back("key" + std::to_string(i + 1));
            auto* list = new EmitterList();
            for (int j = 0; j < 3; ++j) {
                auto* e = createNotesEmitter("note00.png");
                layer->addChild(e);
                list->pushBack(e);
            }
            emitters.push_back(list);
        }
        listener = MenuLayer::makeListeners(
            layer, &keys, &sounds, &emitters, &touches, false, false, emitAtTouchPoint, showKeyWhilePressed,
            true, [this](Vec2 p) { fingerMoves.push_back(p); }, [this](int k) { pressed.push_back(k); },
            emitterPosition, nullptr);
    }
    ~Rig() {
        Director::getInstance()->reset();
        for (auto* l : emitters)
            delete l;
    }
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            auto& in = TouchInput::instance();
            if (s.kind == 'b') in.touchesBegan(s.points);
            if (s.kind == 'm') in.touchesMoved(s.points);
            if (s.kind == 'e') in.touchesEnded(s.points);
            if (s.kind == 'c') in.touchesCancelled(s.points);
            Director::getInstance()->mainLoop(kFrame);
        }
    }
    std::vector<int> held() const {
        std::vector<int> out;
        for (MTouch* t : touches)
            out.push_back(t->keyIndex);
        return out;
    }
    int emitting(int key) const {
        int n = 0;
        for (auto* e : *emitters[size_t(key)])
            n += e->getEmissionRate() > 0;
        return n;
    }
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> pressed;
    std::vector<int> held;
};

} // namespace

TEST(KeyEngine, FingerSequences) {
    const Vec2 k0{50, 50}, k1{220, 20}, k2{420, 20}, k3{650, 50}, gap{150, 50}, overlap14{270, 70},
        overlap25{470, 70}, untagged{850, 50}, k2b{430, 30}, k3b{660, 40};
    std::vector<Case> cases = {
        {"tap plays and releases", {{'b', {{1, k0}}}, {'e', {{1, k0}}}}, {0}, {}},
        {"higher tag wins an overlap", {{'b', {{1, overlap14}}}}, {4}, {4}},
        {"equal tags go to the earlier key", {{'b', {{1, overlap25}}}}, {2}, {2}},
        {"untagged key never sounds", {{'b', {{1, untagged}}}, {'m', {{1, {860, 50}}}}}, {}, {}},
        {"two fingers land together", {{'b', {{1, k0}, {2, k3}}}}, {0, 3}, {0, 3}},
        {"landing on a held key plays nothing", {{'b', {{1, k2}}}, {'b', {{2, k2b}}}}, {2}, {2}},
        {"its first move then presses the key again",
         {{'b', {{1, k2}}}, {'b', {{2, k2b}}}, {'m', {{2, {425, 25}}}}},
         {2, 2},
         {2, 2}},
        {"sliding onto a key held by another finger presses it again",
         {{'b', {{1, k3}}}, {'b', {{2, gap}}}, {'m', {{2, k3b}}}},
         {3, 3},
         {3, 3}},
        {"slide key to key: release first, press on the next move",
         {{'b', {{1, k1}}}, {'m', {{1, k2}}}, {'m', {{1, k2b}}}},
         {1, 2},
         {2}},
        {"lift in between: the new key never sounds",
         {{'b', {{1, k1}}}, {'m', {{1, k2}}}, {'e', {{1, k2}}}},
         {1},
         {}},
        {"land in a gap then slide onto a key", {{'b', {{1, gap}}}, {'m', {{1, k1}}}}, {1}, {1}},
        {"slide across a gap to another key",
         {{'b', {{1, k1}}}, {'m', {{1, {350, 20}}}}, {'m', {{1, k2}}}},
         {1, 2},
         {2}},
        {"staying on the key does nothing",
         {{'b', {{1, k0}}}, {'m', {{1, {60, 60}}}}, {'m', {{1, {70, 70}}}}},
         {0},
         {0}},
        {"cancel releases like an end", {{'b', {{1, k0}, {2, k3}}}, {'c', {{1, k0}}}}, {0, 3}, {3}},
        {"up for a finger without a record does nothing", {{'b', {{1, gap}}}, {'e', {{1, gap}}}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.run(c.steps);
        EXPECT_EQ(rig.pressed, c.pressed);
        EXPECT_EQ(rig.held(), c.held);
        for (MTouch* t : rig.touches)
            EXPECT_EQ(t->keyNode, rig.keys.at(size_t(t->keyIndex)));
    }
}

TEST(KeyEngine, LitOverlaysShowWhileHeldAndEmittersFollowThePress) {
    seedRandom(3);
    Rig rig(/*showKeyWhilePressed*/ true);
    rig.run({{'b', {{1, {50, 50}}}}});
    EXPECT_TRUE(rig.keys.at(0)->isVisible());
    EXPECT_EQ(rig.emitting(0), 1);
    for (auto* e : *rig.emitters[0])
        EXPECT_EQ(e->getPosition(), Vec2(50, 50)) << "all three re-aimed";
    rig.run({{'e', {{1, {50, 50}}}}});
    EXPECT_FALSE(rig.keys.at(0)->isVisible());
    EXPECT_EQ(rig.emitting(0), 0);
}

TEST(KeyEngine, FingerMovedGetsTheLastTouchOfEachMoveEventOnce) {
    Rig rig;
    rig.run({{'b', {{1, {50, 50}}, {2, {650, 50}}}}, {'m', {{1, {55, 55}}, {2, {660, 61}}}}});
    ASSERT_EQ(rig.fingerMoves.size(), 1u);
    EXPECT_EQ(rig.fingerMoves[0], Vec2(660, 61));
}

TEST(KeyEngine, SpawnPointRules) {
    struct SpawnCase {
        bool atTouch;
        Vec2 fixed;
        Vec2 expected;
    } cases[] = {
        {true, {0, 0}, {220, 20}},       // under the finger
        {false, {100, 300}, {100, 300}}, // the fixed point
        {false, {100, 0}, {200, 0}},     // one zero coordinate: at the key
        {false, {0, 0}, {200, 0}},
    };
    for (const auto& c : cases) {
        Rig rig(false, c.atTouch, c.fixed);
        rig.run({{'b', {{1, {220, 20}}}}});
        EXPECT_EQ(rig.emitters[1]->at(0)->getPosition(), c.expected);
    }
}

TEST(KeyEngine, BuildingTheListenerEmptiesTheRecords) {
    Rig rig;
    rig.run({{'b', {{1, {50, 50}}}}});
    ASSERT_EQ(rig.touches.size(), 1u);
    MenuLayer::makeListeners(
        rig.layer, &rig.keys, &rig.sounds, &rig.emitters, &rig.touches, false, false, true, false, false,
        [](Vec2) {}, [](int) {}, {}, nullptr);
    EXPECT_TRUE(rig.touches.empty());
}
