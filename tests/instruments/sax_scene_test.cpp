// The sax on the real engine and content: the three sound sets and their selectors (shown or
// hidden), the fixed note source, the monkey, and the two ways back to the brass band. The sound
// files the player asks for are recorded on their way to the real files.
#include "InstrumentFixture.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "helpers/SoundFacade.h"
#include "instruments/BrassScene.h"
#include "instruments/SaxScene.h"

#include <algorithm>

using namespace eng;
using namespace toytest;

namespace {

class SaxTest : public InstrumentTest<SaxScene> {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        AudioEngine::setPathResolver([this](const std::string& name) {
            asked.push_back(name);
            std::string full = FileUtils::getInstance().fullPathForFilename(name);
            return full.empty() ? name : full;
        });
    }
    void TearDown() override {
        installEngineServices(); // the recorder refers to this test
        InstrumentTest::TearDown();
    }
    static std::vector<std::string> setSounds(int set) {
        std::vector<std::string> names;
        for (int j = 1; j <= 6; ++j)
            names.push_back("sax_" + std::to_string(set) + "_" + std::to_string(j));
        return names;
    }
    static void expectOnlySelectorShown(SaxScene* sax, int set) {
        EXPECT_EQ(sax->getCurrentSet(), set - 1);
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(sax->getSetSelectors().at(size_t(t))->isVisible(), t == set - 1)
                << "selector " << t + 1;
        EXPECT_EQ(std::vector<std::string>(sax->getKeySounds()->begin(), sax->getKeySounds()->end()),
                  setSounds(set));
    }
    // Presses key k with a new finger; the file the player was last asked for is the one it plays.
    MTouch* pressKey(SaxScene* sax, int finger, int k, const std::string& expectedSound) {
        press(finger, keyAt(sax, k));
        MTouch* record = nullptr;
        for (MTouch* t : *sax->getActiveTouches())
            if (t->touchId == finger) record = t;
        EXPECT_NE(record, nullptr);
        if (!record) return nullptr;
        EXPECT_EQ(record->keyIndex, k);
        EXPECT_GT(record->soundId, 0);
        EXPECT_TRUE(uIsEffectPlaying(uint32_t(record->soundId)));
        EXPECT_FALSE(asked.empty());
        if (!asked.empty()) {
            EXPECT_EQ(asked.back(), expectedSound + ".ogg");
        }
        return record;
    }

    std::vector<std::string> asked;
};

} // namespace

TEST_F(SaxTest, SelectorsSwitchTheSetForTheNextPressesWhileAHeldKeyRingsOn) {
    SaxScene* sax = start();
    expectOnlySelectorShown(sax, 1);
    MTouch* held = pressKey(sax, 1, 1, "sax_1_2");
    ASSERT_NE(held, nullptr);
    int heldSound = held->soundId;

    struct Step {
        int tapSet, expectedSet;
    } steps[] = {{3, 3}, {3, 3}, {2, 2}, {1, 1}, {1, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tapSet);
        // The selector's own area, shown or hidden.
        tap(centreOf(sax->getSetSelectors().at(size_t(s.tapSet - 1))), 9);
        expectOnlySelectorShown(sax, s.expectedSet);
        EXPECT_TRUE(uIsEffectPlaying(uint32_t(heldSound))) << "the held key keeps sounding";
        ASSERT_EQ(sax->getActiveTouches()->size(), 1u);
        if (pressKey(sax, 2, 3, "sax_" + std::to_string(s.expectedSet) + "_4")) lift(2, keyAt(sax, 3));
    }
    lift(1, keyAt(sax, 1));
}

TEST_F(SaxTest, EveryKeysNotesStartAtTheSpawnPoint) {
    SaxScene* sax = start();
    Node* spawn = sax->getRoot()->findDescendant("emitterSpawn");
    ASSERT_NE(spawn, nullptr);
    const Vec2 from = sax->getRoot()->convertToWorldSpace(spawn->getPosition());
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        press(1, keyAt(sax, k));
        EXPECT_TRUE(sax->getKeySprites()->at(size_t(k))->isVisible()) << "lit while held";
        int emitting = 0;
        for (auto* e : *sax->getKeyEmitters()->at(size_t(k))) {
            if (e->getEmissionRate() == 0) continue;
            ++emitting;
            Vec2 at = sax->convertToWorldSpace(e->getPosition());
            EXPECT_NEAR(at.x, from.x, 1e-3);
            EXPECT_NEAR(at.y, from.y, 1e-3);
        }
        EXPECT_EQ(emitting, 1);
        lift(1, keyAt(sax, k));
        EXPECT_FALSE(sax->getKeySprites()->at(size_t(k))->isVisible());
    }
}

TEST_F(SaxTest, TheMonkeyRestsUntilAPressAndEveryPressStartsItsDanceOver) {
    SaxScene* sax = start();
    auto* monkey = dynamic_cast<Sprite*>(sax->getRoot()->findDescendant("monkey"));
    ASSERT_NE(monkey, nullptr);
    auto frame = [](const char* name) { return SpriteFrameCache::instance().getSpriteFrameByName(name); };
    ASSERT_NE(frame("monkey_sax_1.png"), nullptr);
    ASSERT_NE(frame("monkey_sax_2.png"), nullptr);
    SpriteFrame* resting = monkey->getSpriteFrame();
    frames(30);
    EXPECT_EQ(monkey->getSpriteFrame(), resting) << "still until the first press";

    tap(keyAt(sax, 0));
    frames(2);
    EXPECT_EQ(monkey->getSpriteFrame(), frame("monkey_sax_1.png"));
    frames(16); // past the dance's first quarter
    ASSERT_EQ(monkey->getSpriteFrame(), frame("monkey_sax_2.png"));
    tap(keyAt(sax, 5));
    frames(2);
    EXPECT_EQ(monkey->getSpriteFrame(), frame("monkey_sax_1.png")) << "starts over";
    frames(90);
    EXPECT_EQ(monkey->getSpriteFrame(), frame("monkey_sax_0.png")) << "rests on its last pose";
}

TEST_F(SaxTest, TheBackButtonPreloadsAllEighteenSoundsAndTheBackKeyGoesStraightBack) {
    Node* file = SceneReader::createNodeWithFile("SaxScene.csb");
    ASSERT_NE(file, nullptr);
    const Vec2 backFile = file->findDescendant("back")->getPosition();
    std::vector<std::string> all;
    for (int set = 1; set <= 3; ++set)
        for (const std::string& s : setSounds(set))
            all.push_back(s + ".ogg");
    const Fit fits[] = {kFit3x2, kFitWide};
    for (const Fit& fit : fits) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(fit.hm + (byKey ? 1000 : 0));
            Director::getInstance()->reset();
            setFitting(fit.hm, fit.vm, fit.scale);
            SaxScene* sax = start();
            ASSERT_NE(sax, nullptr);
            Node* back = sax->getRoot()->findDescendant("back");
            EXPECT_EQ(back->getPosition(), backFile - Vec2(fit.hm, 0));
            asked.clear();
            if (byKey) {
                keyReleased(KeyCode::KEY_BACK);
            } else {
                tap(back);
            }
            std::vector<std::string> saxAsked;
            std::copy_if(asked.begin(), asked.end(), std::back_inserter(saxAsked),
                         [](const std::string& n) { return n.rfind("sax_", 0) == 0; });
            if (byKey) {
                EXPECT_TRUE(saxAsked.empty()) << "the back key preloads nothing";
            } else {
                EXPECT_EQ(saxAsked, all) << "set 1 keys 1 to 6, then set 2, then set 3";
                ASSERT_GE(asked.size(), all.size());
                EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + long(all.size())), all)
                    << "before the brass band is built";
            }
            EXPECT_NE(expectSlideFromBottomTo<BrassScene>(), nullptr);
        }
    }
}
