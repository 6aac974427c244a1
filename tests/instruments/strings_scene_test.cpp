// The string section's forward buttons on the real engine and content, and the panel between them,
// which leads nowhere (the wobble and the harp's animation are in instruments_test.cpp).
#include "InstrumentFixture.h"

#include "engine/scenefile/SceneReader.h"
#include "instruments/GuitarScene.h"
#include "instruments/HarpScene.h"
#include "instruments/StringsScene.h"

#include <map>

using namespace eng;
using namespace toytest;

namespace {

using StringsTest = InstrumentTest<StringsScene>;

} // namespace

TEST_F(StringsTest, ForwardButtonsOpenTheHarpAndTheGuitarAndThePanelOpensNothing) {
    const char* names[] = {"advanced", "advancedHarp", "advancedGuitar"};
    std::map<std::string, Vec2> filePositions; // read now: resetting the director frees the file's tree
    Node* file = SceneReader::createNodeWithFile("StringsScene.csb");
    ASSERT_NE(file, nullptr);
    for (const char* name : names)
        filePositions[name] = file->findDescendant(name)->getPosition();
    const Fit fits[] = {kFit3x2, kFitWide};
    for (const Fit& fit : fits) {
        SCOPED_TRACE(fit.hm);
        for (const char* pressed : names) {
            SCOPED_TRACE(pressed);
            Director::getInstance()->reset();
            setFitting(fit.hm, fit.vm, fit.scale);
            StringsScene* strings = start();
            ASSERT_NE(strings, nullptr);
            for (const char* name : names)
                EXPECT_EQ(node(strings, name)->getPosition(), filePositions[name] - Vec2(fit.hm, 0)) << name;
            tap(node(strings, pressed));
            if (std::string(pressed) == "advancedHarp") {
                EXPECT_NE(expectSlideFromTopTo<HarpScene>(), nullptr);
            } else if (std::string(pressed) == "advancedGuitar") {
                EXPECT_NE(expectSlideFromTopTo<GuitarScene>(), nullptr);
            } else {
                frames(kTransitionFrames + 1);
                EXPECT_EQ(screen<StringsScene>(), strings);
                EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
            }
        }
    }
}
