// MIDI notes as fingers on every instrument: each key answers to the note its sound plays (read
// from the content's pitch table, which must say what the sound recipe says), notes outside an
// instrument fold into its range by octaves, kits take the General MIDI drum map, velocity is
// the voice's volume, and notes held while the screen changes are lifted with it.
#include "support/ToyFixture.h"

#include "app/Screens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/FingerIds.h"
#include "engine/midi/MidiNotes.h"
#include "helpers/SoundFacade.h"
#include "helpers/SoundPitches.h"
#include "instruments/DrumsScene.h"
#include "instruments/InstrumentScene.h"
#include "instruments/PercScene.h"
#include "instruments/PianoScene.h"
#include "instruments/SaxScene.h"
#include "instruments/XyloScene.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

using namespace toytest;

namespace {

void note(int n, bool on, int velocity = 100, int channel = 0) {
    eng::MidiNote m;
    m.channel = channel;
    m.note = n;
    m.on = on;
    m.velocity = on ? velocity : 0;
    eng::MidiNotes::deliver(m);
}

// The key a note plays alone (-1: none), and the note released again.
int keyPlayedBy(InstrumentScene* scene, int n, int channel = 0) {
    note(n, true, 100, channel);
    TouchRecordList& held = *scene->getActiveTouches();
    int key = held.size() == 1 ? held.at(0)->keyIndex : -1;
    note(n, false, 0, channel);
    EXPECT_TRUE(held.empty()) << "note " << n << " released";
    return key;
}

const SoundPitch& noteOfKey(InstrumentScene* scene, int key, std::map<std::string, SoundPitch>& cache) {
    const std::string& sound = scene->getKeySounds()->at(size_t(key));
    return cache.emplace(sound, soundPitch(sound)).first->second;
}

class MidiFingersTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        // The hundreds of notes earlier tests left ringing hold the mixer's slots until it has
        // faded them out.
        eng::AudioEngine::stopAll();
        eng::AudioEngine::renderHeadless(4800);
    }
};

TEST_F(MidiFingersTest, ThePitchTableSaysWhatTheSoundRecipeSays) {
    std::ifstream in(std::string(MT_SOURCE_DIR) + "/content/sounds/recipe.json");
    nlohmann::json recipe = nlohmann::json::parse(in);
    ASSERT_FALSE(recipe.at("sounds").empty());
    for (const auto& row : recipe.at("sounds")) {
        const std::string name = row.at("name");
        SoundPitch p = soundPitch(name);
        const bool kit = row.value("bank", 0) == 128;
        EXPECT_EQ(p.kind, kit ? SoundPitch::Kind::Kit : SoundPitch::Kind::Pitched) << name;
        EXPECT_EQ(p.note, row.at("note").get<int>()) << name;
    }
}

TEST_F(MidiFingersTest, EveryKeyOfEveryPitchedInstrumentAnswersToItsNoteAndFarNotesFoldByOctaves) {
    for (const std::string& name : kInstrumentScreens) {
        if (name == "Drums" || name == "Perc") continue; // the kits: GM drum map, tested below
        run(makeSceneNamed(name));
        auto* scene = screen<InstrumentScene>();
        ASSERT_NE(scene, nullptr) << name;
        std::map<std::string, SoundPitch> pitches;
        const int keys = int(scene->getKeySprites()->size());
        int low = 127, high = 0; // of the tuned keys
        std::set<int> pitchClasses;
        std::vector<int> tuned;
        for (int k = 0; k < keys; ++k) {
            const SoundPitch& p = noteOfKey(scene, k, pitches);
            ASSERT_NE(p.kind, SoundPitch::Kind::Unknown) << name << " key " << k + 1;
            if (p.kind == SoundPitch::Kind::Kit) {
                // A kit piece among tuned keys (the chimes' triangle) plays from the drum channel.
                EXPECT_EQ(keyPlayedBy(scene, p.note, 9), k) << name << " key " << k + 1;
                continue;
            }
            tuned.push_back(k);
            low = std::min(low, p.note), high = std::max(high, p.note);
            pitchClasses.insert(p.note % 12);
        }
        ASSERT_GE(tuned.size(), 3u) << name << " is a pitched instrument";
        for (int k : tuned) {
            SCOPED_TRACE(name + " key " + std::to_string(k + 1));
            const int own = noteOfKey(scene, k, pitches).note;
            EXPECT_EQ(keyPlayedBy(scene, own), k);
            // Two and three octaves away, above and below: the fold lands on the same pitch class.
            for (int shift : {-36, -24, 24, 36}) {
                int far = own + shift;
                if (far < 0 || far > 127 || (far >= low && far <= high)) continue;
                int played = keyPlayedBy(scene, far);
                ASSERT_GE(played, 0) << "note " << far;
                EXPECT_EQ(noteOfKey(scene, played, pitches).note % 12, own % 12) << "note " << far;
            }
        }
        // Every note of the keyboard plays some key, and one whose pitch class the instrument has
        // plays that pitch class.
        for (int n = 0; n < 128; ++n) {
            int played = keyPlayedBy(scene, n);
            ASSERT_GE(played, 0) << name << " note " << n;
            if (pitchClasses.count(n % 12)) {
                EXPECT_EQ(noteOfKey(scene, played, pitches).note % 12, n % 12) << name << " note " << n;
            }
        }
        eng::Director::getInstance()->reset();
    }
}

TEST_F(MidiFingersTest, TheSaxAnswersWithTheSetItHasChosen) {
    run(SaxScene::createScene());
    auto* sax = screen<SaxScene>();
    ASSERT_NE(sax, nullptr);
    std::map<std::string, SoundPitch> pitches;
    for (int set = 0; set < 3; ++set) {
        tap(sax->getSetSelectors().at(size_t(set)));
        ASSERT_EQ(sax->getCurrentSet(), set);
        for (int k = 0; k < int(sax->getKeySprites()->size()); ++k) {
            pitches.clear();
            EXPECT_EQ(keyPlayedBy(sax, noteOfKey(sax, k, pitches).note), k) << "set " << set + 1;
        }
    }
}

TEST_F(MidiFingersTest, KitsTakeTheGeneralMidiDrumMapAndSpreadOtherNotesOverThePieces) {
    // Drum number played -> the drum number of the piece that must answer, by what the pieces
    // are (each piece's own number comes from the pitch table, so the keys may be in any order).
    const std::map<int, int> drums = {
        {35, 36}, {36, 36},                                         // bass drum
        {38, 38}, {40, 38},                                         // snare
        {41, 43}, {43, 43}, {45, 43}, {47, 50}, {48, 50}, {50, 50}, // floor tom, high tom
        {49, 49}, {51, 49}, {57, 49}, {42, 49},                     // cymbals, hi-hat
    };
    const std::map<int, int> perc = {
        {54, 54},                     // tambourine
        {70, 70}, {69, 70},           // maracas, cabasa
        {80, 81}, {81, 81},           // triangle
        {60, 60}, {61, 60},           // bongos
        {62, 62}, {63, 62}, {64, 62}, // congas
    };
    using Factory = eng::Scene* (*)();
    const std::pair<Factory, const std::map<int, int>*> cases[] = {{DrumsScene::createScene, &drums},
                                                                   {PercScene::createScene, &perc}};
    for (const auto& [create, table] : cases) {
        run(create());
        auto* scene = screen<InstrumentScene>();
        ASSERT_NE(scene, nullptr);
        std::map<std::string, SoundPitch> pitches;
        for (const auto& [drum, piece] : *table) {
            int played = keyPlayedBy(scene, drum);
            ASSERT_GE(played, 0) << "drum " << drum;
            const SoundPitch& p = noteOfKey(scene, played, pitches);
            EXPECT_EQ(p.kind, SoundPitch::Kind::Kit);
            EXPECT_EQ(p.note, piece) << "drum " << drum << " played "
                                     << scene->getKeySounds()->at(size_t(played));
        }
        std::set<int> hit;
        for (int n = 0; n < 128; ++n) {
            int played = keyPlayedBy(scene, n, n % 16);
            ASSERT_GE(played, 0) << "note " << n;
            hit.insert(played);
        }
        EXPECT_EQ(hit.size(), scene->getKeySprites()->size()) << "every piece gets some notes";
        std::set<int> neighbours; // a run of keys far from the drum map plays several pieces
        for (int n = 100; n < 105; ++n)
            neighbours.insert(keyPlayedBy(scene, n));
        EXPECT_GT(neighbours.size(), 2u);
        eng::Director::getInstance()->reset();
    }
}

TEST_F(MidiFingersTest, AChordIsHeldNotesVelocityIsVolumeAndNotesArriveThroughTheMainThreadQueue) {
    run(PianoScene::createScene());
    auto* piano = screen<PianoScene>();
    ASSERT_NE(piano, nullptr);
    const std::pair<int, int> chord[] = {{60, 127}, {64, 64}, {67, 16}};
    for (auto [n, velocity] : chord) {
        eng::MidiNote m;
        m.note = n, m.velocity = velocity, m.on = true;
        eng::MidiNotes::post(m); // as the reader thread does
    }
    EXPECT_TRUE(piano->getActiveTouches()->empty()) << "nothing reaches the toy before the next frame";
    frames(1);
    TouchRecordList& held = *piano->getActiveTouches();
    ASSERT_EQ(held.size(), 3u);
    std::map<int, float> volumeByNote;
    std::map<std::string, SoundPitch> pitches;
    for (MTouch* t : held) {
        EXPECT_GE(t->touchId, eng::FingerIds::kMidiFirstId);
        volumeByNote[noteOfKey(piano, t->keyIndex, pitches).note] = uGetEffectVolume(uint32_t(t->soundId));
    }
    EXPECT_NEAR(volumeByNote[60], 1.0f, 1e-3);
    EXPECT_NEAR(volumeByNote[64], 64.0f / 127, 1e-3);
    EXPECT_NEAR(volumeByNote[67], 16.0f / 127, 1e-3);
    note(64, true); // a repeated note-on without its note-off is still one finger
    EXPECT_EQ(held.size(), 3u);
    note(60, true, 100, 1); // the same note on another channel is another finger, on a held key
    EXPECT_EQ(held.size(), 3u) << "it lands on a held key, as a second finger would";
    for (auto [n, velocity] : chord)
        note(n, false);
    EXPECT_TRUE(held.empty());
    // A touch after the MIDI notes still plays at full volume.
    press(1, centreOf(piano->getKeySprites()->at(0)));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NEAR(uGetEffectVolume(uint32_t(held.at(0)->soundId)), 1.0f, 1e-3);
    lift(1, centreOf(piano->getKeySprites()->at(0)));
    note(60, false, 0, 1);
    EXPECT_EQ(eng::TouchInput::instance().activeCount(), 0u);
}

TEST_F(MidiFingersTest, NotesHeldWhenTheScreenChangesAreLiftedWithIt) {
    run(XyloScene::createScene());
    note(72, true);
    note(76, true);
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
    note(72, false); // the note-off of a note held on the old screen plays nothing here
    EXPECT_TRUE(drums->getActiveTouches()->empty());
    note(36, true); // and notes play the new screen
    EXPECT_EQ(drums->getActiveTouches()->size(), 1u);
    note(36, false);
    EXPECT_TRUE(drums->getActiveTouches()->empty());
}

} // namespace
