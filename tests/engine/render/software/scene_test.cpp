// What the software renderer puts on screen for real nodes drawn by the director: at 960 x 640
// the design area maps 1:1 onto the window, with design y up and pixel rows down.
#include "render_test_support.h"

#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace eng;
using namespace rendertest;

namespace {

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        view = GLView::createWithFrameSize("Music", Size(960, 640));
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
        Director::getInstance()->setOpenGLView(view);
        renderer.followView(view);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        renderer.followView(nullptr);
        Director::getInstance()->reset();
        Director::getInstance()->setOpenGLView(nullptr);
    }
    void draw() { Director::getInstance()->drawScene(renderer); }
    // A design-space point as the pixel that holds it.
    Color4B at(float x, float y) const { return renderer.pixelAt(int(x), int(640 - y)); }

    GLView* view = nullptr;
    Scene* scene = nullptr;
    SoftwareRenderer renderer;
};

// A 2 x 2 texture: red and green on the top row, blue and white below.
Sprite* quadrants() {
    return Sprite::createWithTexture(texture(2, 2, {kRed, kGreen, kBlue, kWhite}));
}

TEST_F(RenderScene, SolidQuadCoversExactlyTheCentresInside) {
    renderer.beginFrame();
    Quad q;
    Color4B c = kGreen;
    q.bl = {{10, 100}, {}, c};
    q.br = {{20, 100}, {}, c};
    q.tl = {{10, 110}, {}, c};
    q.tr = {{20, 110}, {}, c};
    renderer.drawQuads(nullptr, &q, 1);
    // Design y 100..110 is pixel rows 530..539; x 10..20 is columns 10..19.
    struct Probe {
        int x, y;
        bool inside;
    } probes[] = {{10, 530, true},  {19, 539, true},  {15, 535, true}, {9, 535, false},
                  {20, 535, false}, {15, 529, false}, {15, 540, false}};
    for (const Probe& p : probes)
        EXPECT_TRUE(near(renderer.pixelAt(p.x, p.y), p.inside ? kGreen : kBlack)) << p.x << "," << p.y;
}

TEST_F(RenderScene, TexturedSpriteKeepsItsTopRowOnTop) {
    Sprite* s = quadrants();
    s->setPosition(480, 320);
    s->setScale(50); // 100 x 100, design x 430..530, y 270..370
    scene->addChild(s);
    draw();
    EXPECT_TRUE(near(at(440, 360), kRed));
    EXPECT_TRUE(near(at(520, 360), kGreen));
    EXPECT_TRUE(near(at(440, 280), kBlue));
    EXPECT_TRUE(near(at(520, 280), kWhite));
    EXPECT_TRUE(near(at(425, 320), kBlack));
    EXPECT_TRUE(near(at(535, 320), kBlack));
    // Halfway between red and green texels: a bilinear blend of the two.
    EXPECT_TRUE(near(at(480, 360), Color4B{128, 127, 0, 255}, 4));
}

TEST_F(RenderScene, RotationTurnsClockwise) {
    struct Case {
        float degrees;
        Vec2 probe;
        Color4B expected;
    } cases[] = {
        {90, {520, 360}, kRed},   // the top-left corner turns to the top right
        {90, {440, 280}, kWhite}, // bottom right to bottom left
        {90, {520, 280}, kGreen},
        {45, {480, 385}, kRed},   // above the square, inside the diamond: the top-left corner
        {45, {525, 365}, kBlack}, // a corner of the square, outside the diamond
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Sprite* s = quadrants();
        s->setPosition(480, 320);
        s->setScale(50);
        s->setRotation(c.degrees);
        scene->addChild(s);
        draw();
        EXPECT_TRUE(near(at(c.probe.x, c.probe.y), c.expected)) << c.probe.x << "," << c.probe.y;
        s->removeFromParent();
    }
}

TEST_F(RenderScene, TranslucentSpriteBlendsOverTheOneBelow) {
    Sprite* below = Sprite::createWithTexture(solid(4, 4, kRed));
    below->setPosition(100, 100);
    below->setScale(10);
    Sprite* above = Sprite::createWithTexture(solid(4, 4, kBlue));
    above->setPosition(110, 100);
    above->setScale(10);
    above->setOpacity(128);
    scene->addChild(below);
    scene->addChild(above);
    draw();
    EXPECT_TRUE(near(at(85, 100), kRed));                       // red alone
    EXPECT_TRUE(near(at(125, 100), Color4B{0, 0, 128, 255}));   // half blue over black
    EXPECT_TRUE(near(at(105, 100), Color4B{127, 0, 128, 255})); // half blue over red
}

TEST_F(RenderScene, ColourTintsTheTexture) {
    Sprite* s = Sprite::createWithTexture(solid(4, 4, kWhite));
    s->setPosition(200, 200);
    s->setScale(10);
    s->setColor(Color3B{255, 128, 0});
    s->setOpacity(255);
    scene->addChild(s);
    draw();
    EXPECT_TRUE(near(at(200, 200), Color4B{255, 128, 0, 255}));
}

TEST_F(RenderScene, ChildOfAScaledParentIsScaledToo) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Sprite* child = Sprite::createWithTexture(solid(10, 10, kGreen));
    child->setAnchorPoint({0, 0});
    child->setPosition(5, 5); // design 110..130 on both axes
    parent->addChild(child);
    scene->addChild(parent);
    draw();
    EXPECT_TRUE(near(renderer.pixelAt(110, 529), kGreen));
    EXPECT_TRUE(near(renderer.pixelAt(129, 510), kGreen));
    EXPECT_TRUE(near(renderer.pixelAt(109, 520), kBlack));
    EXPECT_TRUE(near(renderer.pixelAt(130, 520), kBlack));
    EXPECT_TRUE(near(renderer.pixelAt(120, 509), kBlack));
    EXPECT_TRUE(near(renderer.pixelAt(120, 530), kBlack));
}

TEST_F(RenderScene, FrameOfASheetShowsOnlyItsPart) {
    Texture2D* sheet = texture(2, 2, {kRed, kGreen, kBlue, kWhite});
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, Rect(1, 0, 1, 2))); // right column
    s->setPosition(480, 320);
    s->setScale(100); // 100 x 200
    scene->addChild(s);
    draw();
    EXPECT_TRUE(near(at(480, 370), kGreen));
    EXPECT_TRUE(near(at(480, 270), kWhite));
}

} // namespace
