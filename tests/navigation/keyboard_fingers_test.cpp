// Computer keys as fingers on every instrument: each key of a screen has its computer key, a
// held key is one finger (chords, no retrigger on repeat), a key and a finger on the same
// instrument key behave as two fingers, and keys held while the screen changes are lifted with it.
#include "support/ToyFixture.h"

#include "app/Screens.h"
#include "engine/events/Scancode.h"
#include "engine/input/FingerIds.h"
#include "instruments/DrumsScene.h"
#include "instruments/InstrumentScene.h"
#include "instruments/PercScene.h"
#include "instruments/PianoScene.h"
#include "instruments/SaxScene.h"
#include "instruments/XyloScene.h"
#include "navigation/KeyboardFingers.h"

#include <map>
#include <set>

using namespace toytest;
namespace sc = eng::scancode;

namespace {

void key(int scancode, bool pressed) {
    eng::EventKeyboard event(sc::keyCodeOf(scancode), pressed, scancode);
    eng::EventDispatcher::instance().dispatchKeyboardEvent(event);
}

int keyIndexHeld(InstrumentScene* scene) {
    TouchRecordList& held = *scene->getActiveTouches();
    return held.size() == 1 ? held.at(0)->keyIndex : -1;
}

// Every computer key that could be bound, in the order the docs list them.
std::vector<int> candidateKeys() {
    std::vector<int> keys = {sc::kSpace, sc::k1, sc::k1 + 1, sc::k1 + 2};
    for (const auto* row :
         {&keyboard_layout::homeRow(), &keyboard_layout::upperRow(), &keyboard_layout::lowerRow()})
        keys.insert(keys.end(), row->begin(), row->end());
    return keys;
}

// What each computer key plays, alone: key index (or -1 for a key that plays nothing).
std::map<int, int> playedByEachKey(InstrumentScene* scene) {
    std::map<int, int> played;
    for (int code : candidateKeys()) {
        key(code, true);
        played[code] = keyIndexHeld(scene);
        key(code, false);
        EXPECT_TRUE(scene->getActiveTouches()->empty()) << "released key " << code;
    }
    return played;
}

class KeyboardFingersTest : public ToyTest {};

TEST_F(KeyboardFingersTest, EveryKeyOfEveryInstrumentHasItsOwnComputerKeyAtEveryShape) {
    const std::pair<const char*, Fit> fits[] = {{"3:2", kFit3x2}, {"16:9", kFitWide}, {"4:3", kFit4x3}};
    for (const auto& [shape, fit] : fits) {
        for (const std::string& name : kInstrumentScreens) {
            SCOPED_TRACE(name + " at " + shape);
            setFitting(fit);
            run(makeSceneNamed(name));
            auto* scene = screen<InstrumentScene>();
            ASSERT_NE(scene, nullptr);
            std::map<int, int> played = playedByEachKey(scene);
            std::multiset<int> keysPlayed;
            for (const auto& [code, index] : played)
                if (index >= 0) keysPlayed.insert(index);
            for (int k = 0; k < int(scene->getKeySprites()->size()); ++k)
                EXPECT_EQ(keysPlayed.count(k), 1u) << "instrument key " << k + 1;
            eng::Director::getInstance()->reset();
        }
    }
}

TEST_F(KeyboardFingersTest, ThePianoIsAPianoOnTheKeyboardAndTheXylophoneRunsAlongTheHomeRow) {
    auto L = [](char c) { return sc::letter(c); };
    const std::map<int, int> piano = {
        {L('a'), 0},  {L('w'), 1},  {L('s'), 2},  {L('e'), 3},  {L('d'), 4},         {L('f'), 5},
        {L('t'), 6},  {L('g'), 7},  {L('y'), 8},  {L('h'), 9},  {L('u'), 10},        {L('j'), 11},
        {L('k'), 12}, {L('o'), 13}, {L('l'), 14}, {L('p'), 15}, {sc::kSemicolon, 16}};
    const std::map<int, int> xylo = {{L('a'), 0}, {L('s'), 1}, {L('d'), 2}, {L('f'), 3},
                                     {L('g'), 4}, {L('h'), 5}, {L('j'), 6}, {L('k'), 7}};
    using Factory = eng::Scene* (*)();
    const std::pair<Factory, std::map<int, int>> cases[] = {{PianoScene::createScene, piano},
                                                            {XyloScene::createScene, xylo}};
    for (const auto& [create, table] : cases) {
        run(create());
        auto* scene = screen<InstrumentScene>();
        ASSERT_NE(scene, nullptr);
        std::map<int, int> played = playedByEachKey(scene);
        for (const auto& [code, index] : table)
            EXPECT_EQ(played[code], index) << "scancode " << code;
        eng::Director::getInstance()->reset();
    }
}

TEST_F(KeyboardFingersTest, SpacePlaysTheBiggestDrumAndPercussionPiece) {
    for (auto create : {DrumsScene::createScene, PercScene::createScene}) {
        run(create());
        auto* scene = screen<InstrumentScene>();
        ASSERT_NE(scene, nullptr);
        float biggest = 0;
        int expected = -1;
        for (int k = 0; k < int(scene->getKeySprites()->size()); ++k) {
            const eng::Rect box = scene->getKeySprites()->at(size_t(k))->getBoundingBox();
            if (box.size.width * box.size.height > biggest)
                biggest = box.size.width * box.size.height, expected = k;
        }
        key(sc::kSpace, true);
        EXPECT_EQ(keyIndexHeld(scene), expected);
        key(sc::kSpace, false);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(KeyboardFingersTest, HeldKeysAreAChordAndARepeatedPressDoesNotRetrigger) {
    run(XyloScene::createScene());
    auto* xylo = screen<XyloScene>();
    ASSERT_NE(xylo, nullptr);
    for (char c : {'a', 'd', 'g'})
        key(sc::letter(c), true);
    ASSERT_EQ(xylo->getActiveTouches()->size(), 3u);
    std::set<int> chord;
    for (MTouch* t : *xylo->getActiveTouches())
        chord.insert(t->keyIndex);
    EXPECT_EQ(chord, (std::set<int>{0, 2, 4}));
    const int firstSound = xylo->getActiveTouches()->at(0)->soundId;
    key(sc::letter('a'), true); // what auto-repeat would send, were it not filtered out
    EXPECT_EQ(xylo->getActiveTouches()->size(), 3u);
    EXPECT_EQ(xylo->getActiveTouches()->at(0)->soundId, firstSound);
    for (char c : {'a', 'd', 'g'})
        key(sc::letter(c), false);
    EXPECT_TRUE(xylo->getActiveTouches()->empty());
    EXPECT_EQ(eng::TouchInput::instance().activeCount(), 0u);
}

TEST_F(KeyboardFingersTest, AKeyAndAFingerOnOneInstrumentKeyBehaveAsTwoFingers) {
    // The same steps with two real fingers, then with a finger and the key: the same key engine state.
    auto steps = [&](bool secondIsKey) {
        run(XyloScene::createScene());
        auto* xylo = screen<XyloScene>();
        eng::Vec2 bar = centreOf(xylo->getKeySprites()->at(0));
        std::vector<size_t> held;
        press(1, bar);
        held.push_back(xylo->getActiveTouches()->size());
        if (secondIsKey)
            key(sc::letter('a'), true);
        else
            press(2, bar);
        held.push_back(xylo->getActiveTouches()->size()); // a landing finger on a held key does not retrigger
        lift(1, bar);
        held.push_back(xylo->getActiveTouches()->size());
        if (secondIsKey)
            key(sc::letter('a'), false);
        else
            lift(2, bar);
        held.push_back(xylo->getActiveTouches()->size());
        held.push_back(eng::TouchInput::instance().activeCount());
        eng::Director::getInstance()->reset();
        return held;
    };
    const std::vector<size_t> fingers = steps(false);
    EXPECT_EQ(steps(true), fingers);
    EXPECT_EQ(fingers, (std::vector<size_t>{1, 1, 0, 0, 0}));
}

TEST_F(KeyboardFingersTest, KeysHeldWhenTheScreenChangesAreLiftedWithIt) {
    run(XyloScene::createScene());
    key(sc::letter('a'), true);
    key(sc::letter('s'), true);
    ASSERT_EQ(eng::TouchInput::instance().activeCount(), 2u);
    // The old screen's key engine itself hears the cancel and releases its keys (its sounds,
    // its lit keys); kept alive here to be looked at after it left.
    auto* xylo = screen<XyloScene>();
    ASSERT_NE(xylo, nullptr);
    ASSERT_EQ(xylo->getActiveTouches()->size(), 2u);
    xylo->retain();
    eng::Director::getInstance()->replaceScene(DrumsScene::createScene()); // as the menu does
    frames(2);
    EXPECT_EQ(eng::TouchInput::instance().activeCount(), 0u);
    EXPECT_TRUE(xylo->getActiveTouches()->empty()) << "the old key engine still holds its keys";
    xylo->release();
    auto* drums = screen<DrumsScene>();
    ASSERT_NE(drums, nullptr);
    key(sc::letter('a'), false); // the release of a key held on the old screen plays nothing here
    EXPECT_TRUE(drums->getActiveTouches()->empty());
    key(sc::letter('a'), true); // and the key works on the new screen
    EXPECT_EQ(drums->getActiveTouches()->size(), 1u);
    key(sc::letter('a'), false);
    key(sc::letter('s'), false);
}

TEST_F(KeyboardFingersTest, TheSaxSetsAreOnOneTwoThree) {
    run(SaxScene::createScene());
    auto* sax = screen<SaxScene>();
    ASSERT_NE(sax, nullptr);
    for (int set : {1, 2, 0}) {
        key(sc::k1 + set, true);
        key(sc::k1 + set, false);
        EXPECT_EQ(sax->getCurrentSet(), set);
    }
}

} // namespace
