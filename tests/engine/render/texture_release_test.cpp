// Pictures a screen showed alone leave the texture cache once a switch has let that screen go;
// what is kept, what another scene still shows and what a sprite frame holds stay.
#include "support/EngineFixture.h"

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

namespace {

eng::Texture2D* cacheTexture(const std::string& key) {
    eng::Texture2D* t = eng::Texture2D::createWithPixels(2, 2, std::vector<uint8_t>(16, 255));
    eng::TextureCache::instance().addTexture(key, t);
    return t;
}

class TextureReleaseTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
    }
    static bool cached(const std::string& key) { return eng::TextureCache::instance().getTextureForKey(key); }
};

TEST_F(TextureReleaseTest, ASwitchDropsWhatOnlyTheLeftScreenShowed) {
    eng::TextureCache& cache = eng::TextureCache::instance();
    scene->addChild(eng::Sprite::createWithTexture(cacheTexture("left-background")));
    cacheTexture("kept-note");
    cache.keepWhenUnused("kept-note");
    eng::SpriteFrameCache::instance().addSpriteFrame(
        eng::SpriteFrame::create(cacheTexture("sheet"), eng::Rect(0, 0, 1, 1)), "frame");
    cacheTexture("loaded-for-later");
    frames(3);
    EXPECT_TRUE(cached("loaded-for-later")) << "nothing goes while the screen stays";

    // Through a transition: the left screen's picture stays while it still slides out.
    eng::Scene* next = eng::Scene::create();
    next->addChild(eng::Sprite::createWithTexture(cacheTexture("next-background")));
    eng::Director::getInstance()->replaceScene(eng::TransitionSlideInT::create(0.5f, next));
    frames(2);
    EXPECT_TRUE(cached("left-background")) << "still shown during the transition";
    frames(40);
    EXPECT_FALSE(cached("left-background"));
    EXPECT_FALSE(cached("loaded-for-later"));
    EXPECT_TRUE(cached("next-background"));
    EXPECT_TRUE(cached("kept-note"));
    EXPECT_TRUE(cached("sheet")) << "its frame holds it";

    // An immediate switch, and a picture asked for again is decoded afresh later: the key is free.
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    frames(1);
    EXPECT_FALSE(cached("next-background"));
    EXPECT_TRUE(cached("kept-note"));
    cacheTexture("next-background");
    EXPECT_TRUE(cached("next-background"));
}

} // namespace
