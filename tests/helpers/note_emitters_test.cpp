#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "helpers/NoteEmitters.h"

#include <gtest/gtest.h>

#include <set>

using namespace eng;

namespace {
struct EmitterRig {
    EmitterList list;
    EmitterRig() {
        Director::getInstance()->reset();
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        for (int i = 0; i < 3; ++i) {
            auto* e = createNotesEmitter("note10.png");
            scene->addChild(e);
            list.pushBack(e);
        }
    }
    ~EmitterRig() { Director::getInstance()->reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            Director::getInstance()->mainLoop(1.0f / 60);
    }
    std::vector<float> rates() const {
        std::vector<float> r;
        for (auto* e : list)
            r.push_back(e->getEmissionRate());
        return r;
    }
    int chosen() const {
        for (int i = 0; i < 3; ++i)
            if (list.at(size_t(i))->getEmissionRate() > 0) return i;
        return -1;
    }
};
} // namespace

TEST(NoteEmitters, BurstOpensAt100ThenSustainsAt25UntilStopped) {
    seedRandom(11);
    EmitterRig rig;
    playNotesEmitterAt({10, 20}, &rig.list, true);
    int k = rig.chosen();
    ASSERT_GE(k, 0);
    EXPECT_FLOAT_EQ(rig.list.at(size_t(k))->getEmissionRate(), 100);
    rig.frames(12); // 0.18 s after the first tick
    EXPECT_FLOAT_EQ(rig.list.at(size_t(k))->getEmissionRate(), 100);
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.list.at(size_t(k))->getEmissionRate(), 25);
    rig.frames(48);
    EXPECT_FLOAT_EQ(rig.list.at(size_t(k))->getEmissionRate(), 25);
    stopEmitters(&rig.list);
    EXPECT_EQ(rig.rates(), (std::vector<float>{0, 0, 0}));
    for (auto* e : rig.list)
        EXPECT_EQ(e->getPosition(), Vec2(10, 20));
}

TEST(NoteEmitters, ReleaseDuringTheOpeningCancelsTheDropTo25) {
    seedRandom(5);
    EmitterRig rig;
    playNotesEmitterAt({0, 0}, &rig.list, true);
    rig.frames(6);
    stopEmitters(&rig.list);
    rig.frames(30);
    EXPECT_EQ(rig.rates(), (std::vector<float>{0, 0, 0}));
}

TEST(NoteEmitters, NonBurstSustainsFromTheStartAndARepressSilencesTheOthers) {
    seedRandom(2);
    EmitterRig rig;
    playNotesEmitterAt({0, 0}, &rig.list, false);
    int first = rig.chosen();
    EXPECT_FLOAT_EQ(rig.list.at(size_t(first))->getEmissionRate(), 25);
    for (auto* e : rig.list)
        EXPECT_EQ(e->getNumberOfRunningActions(), 0u);
    // Presses choose among the three; after each, exactly one emits.
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        playNotesEmitterAt({0, 0}, &rig.list, true);
        int emittingNow = 0;
        for (float r : rig.rates())
            emittingNow += r > 0;
        EXPECT_EQ(emittingNow, 1);
        seen.insert(rig.chosen());
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(NoteEmitters, OnceStopsByItself) {
    EmitterRig rig;
    playNotesEmitterOnce({0, 0}, &rig.list, 40, 0.5f);
    int k = rig.chosen();
    EXPECT_FLOAT_EQ(rig.list.at(size_t(k))->getEmissionRate(), 40);
    rig.frames(31);
    EXPECT_EQ(rig.rates(), (std::vector<float>{0, 0, 0}));
}
