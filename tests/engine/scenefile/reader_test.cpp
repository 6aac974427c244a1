// Scene files read from disk into node trees.
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace eng;

namespace {

Texture2D* solid(int w, int h) {
    return Texture2D::createWithPixels(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255));
}

class SceneReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        dir = std::filesystem::path(::testing::TempDir()) / "scenefile_reader";
        std::filesystem::create_directories(dir);
        SceneReader::setFileResolver([this](const std::string& n) { return (dir / n).string(); });
        Texture2D* sheet = solid(256, 256);
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 120, 200)),
                                                    "bell1.png");
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 60, 40)),
                                                    "back.png");
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 50, 30)),
                                                    "back_on.png");
        TextureCache::instance().addTexture("splash.png", solid(32, 16));
        TextureCache::instance().addTexture("icon.png", solid(64, 64));
    }
    void TearDown() override {
        SceneReader::setFileResolver(nullptr);
        Director::getInstance()->reset();
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAll();
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    std::filesystem::path dir;
};

TEST_F(SceneReaderTest, EveryNodeKindAndKey) {
    write("AllKinds.csb", R"({
      "format": "mt-scene/1",
      "root": { "type": "node", "name": "root", "size": [960, 640], "children": [
        { "type": "sprite", "name": "bell1", "tag": 4, "frame": "bell1.png", "position": [100, 200],
          "scale": 0.5, "rotation": -15, "z": 2, "opacity": 128, "color": [255, 0, 10] },
        { "type": "sprite", "name": "splash", "image": "splash.png", "anchor": [0, 1], "scale": [2, 3],
          "visible": false },
        { "type": "sprite", "name": "ghost", "frame": "not_yet_drawn.png", "size": [40, 50] },
        { "type": "button", "name": "back", "normal": "back.png", "pressed": "back_on.png", "position": [30, 600] },
        { "type": "button", "name": "btnApp", "normal": "icon.png", "pressed": "icon.png", "disabled": "icon.png",
          "images": "file" },
        { "type": "text", "name": "txtTitle", "text": "New", "font": "Arial", "fontSize": 24,
          "textColor": [10, 20, 30, 200], "hAlign": "center", "vAlign": "bottom", "size": [300, 60] },
        { "type": "scrollview", "name": "appsScroll", "size": [960, 540], "innerSize": [960, 2000],
          "direction": "vertical", "bounce": true,
          "children": [ { "type": "node", "name": "inside", "position": [5, 6] } ] }
      ] }
    })");
    Node* root = SceneReader::createNodeWithFile("AllKinds.csb");
    ASSERT_NE(root, nullptr) << SceneReader::lastError();
    EXPECT_EQ(SceneReader::lastError(), "");
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize(), Size(960, 640));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    ASSERT_EQ(root->getChildrenCount(), 7u);

    auto* bell = root->findDescendantAs<Sprite>("bell1");
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->getTag(), 4);
    EXPECT_EQ(bell->getSpriteFrame(), SpriteFrameCache::instance().getSpriteFrameByName("bell1.png"));
    EXPECT_EQ(bell->getContentSize(), Size(120, 200));
    EXPECT_EQ(bell->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bell->getPosition(), Vec2(100, 200));
    EXPECT_EQ(bell->getScaleX(), 0.5f);
    EXPECT_EQ(bell->getScaleY(), 0.5f);
    EXPECT_EQ(bell->getRotation(), -15);
    EXPECT_EQ(bell->getLocalZOrder(), 2);
    EXPECT_EQ(bell->getOpacity(), 128);
    EXPECT_EQ(bell->getColor(), (Color3B{255, 0, 10}));
    EXPECT_TRUE(bell->isVisible());

    auto* splash = root->findDescendantAs<Sprite>("splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getTexture(), TextureCache::instance().getTextureForKey("splash.png"));
    EXPECT_EQ(splash->getContentSize(), Size(32, 16));
    EXPECT_EQ(splash->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(splash->getScaleX(), 2);
    EXPECT_EQ(splash->getScaleY(), 3);
    EXPECT_FALSE(splash->isVisible());

    auto* ghost = root->findDescendantAs<Sprite>("ghost");
    ASSERT_NE(ghost, nullptr) << "missing art is not an error";
    EXPECT_EQ(ghost->getSpriteFrame(), nullptr);
    EXPECT_EQ(ghost->getContentSize(), Size(40, 50));

    auto* back = root->findDescendantAs<ui::Button>("back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getContentSize(), Size(60, 40));
    EXPECT_EQ(back->getNormalFrame(), SpriteFrameCache::instance().getSpriteFrameByName("back.png"));
    EXPECT_EQ(back->getPressedFrame(), SpriteFrameCache::instance().getSpriteFrameByName("back_on.png"));
    EXPECT_EQ(back->getDisabledFrame(), nullptr);
    EXPECT_TRUE(back->isTouchEnabled());

    auto* app = root->findDescendantAs<ui::Button>("btnApp");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->getContentSize(), Size(64, 64));
    ASSERT_NE(app->getDisabledFrame(), nullptr);
    EXPECT_EQ(app->getDisabledFrame()->getTexture(), TextureCache::instance().getTextureForKey("icon.png"));

    auto* title = root->findDescendantAs<ui::Text>("txtTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "New");
    EXPECT_EQ(title->getFontName(), "Arial");
    EXPECT_EQ(title->getFontSize(), 24);
    EXPECT_EQ(title->getTextColor(), (Color4B{10, 20, 30, 200}));
    EXPECT_EQ(title->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(title->getTextVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(title->getContentSize(), Size(300, 60));
    EXPECT_FALSE(title->isTouchEnabled());

    auto* scroll = root->findDescendantAs<ui::ScrollView>("appsScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(scroll->getContentSize(), Size(960, 540));
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(960, 2000));
    EXPECT_EQ(scroll->getInnerContainerPosition(), Vec2(0, 540 - 2000));
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(scroll->isBounceEnabled());
    Node* inside = root->findDescendant("inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->getParent(), scroll->getInnerContainer());
    EXPECT_EQ(inside->getPosition(), Vec2(5, 6));

    // Every load builds a fresh tree; the tree lives in a running scene like any other.
    Node* again = SceneReader::createNodeWithFile("AllKinds.csb");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, root);
    Scene* s = Scene::create();
    s->addChild(again);
    Director::getInstance()->runWithScene(s);
    Director::getInstance()->mainLoop(1.0f / 60);
}

TEST_F(SceneReaderTest, DefaultsOfAMinimalFile) {
    Node* n = SceneReader::createNodeWithText(
        R"({"root": {"type": "sprite", "children": [{"type": "text"}]}})", "Minimal.csb");
    ASSERT_NE(n, nullptr) << SceneReader::lastError();
    EXPECT_EQ(n->getName(), "");
    EXPECT_EQ(n->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(n->getContentSize(), Size(0, 0));
    EXPECT_EQ(n->getOpacity(), 255);
    auto* t = dynamic_cast<ui::Text*>(n->getChildren().at(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getFontName(), "Arial");
    EXPECT_EQ(t->getFontSize(), 20);
    EXPECT_EQ(t->getTextColor(), Color4B::WHITE);
    EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::LEFT);
}

} // namespace
