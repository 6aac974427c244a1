// The toy's screens drawn with damage tracking (only what changed since the last frame is
// redrawn) against the same frames drawn whole, pixel for pixel after every frame, through a
// session on every screen: the screen at rest, taps and slides over a grid (which also open
// other screens through their buttons, with their transitions), and rest again.
#include "support/ToyFixture.h"

#include "app/Screens.h"
#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"

#include <cstring>
#include <string>

using namespace eng;
using namespace toytest;

namespace {

// Hands every frame to both renderers.
class BothRenderers : public Renderer {
public:
    SoftwareRenderer tracked, whole;
    BothRenderers() { whole.setDamageTracking(false); }
    void beginFrame() override {
        tracked.beginFrame();
        whole.beginFrame();
    }
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count) override {
        tracked.drawQuads(texture, quads, count);
        whole.drawQuads(texture, quads, count);
    }
    void endFrame() override {
        tracked.endFrame();
        whole.endFrame();
    }
};

class DamageTrackingTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        setFitting(kFitWide);
        view_ = GLView::createWithFrameSize("Music", Size(1136, 640));
        view_->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
        Director::getInstance()->setOpenGLView(view_);
        both_.tracked.followView(view_);
        both_.whole.followView(view_);
        Director::getInstance()->setRenderer(&both_);
    }
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        both_.tracked.followView(nullptr);
        both_.whole.followView(nullptr);
        ToyTest::TearDown();
        Director::getInstance()->setOpenGLView(nullptr);
    }

    // Frames, each checked; the first difference fails the test with where it was.
    void checkedFrames(int n, const std::string& where) {
        for (int i = 0; i < n && !failed_; ++i) {
            frames(1);
            const SoftwareRenderer &a = both_.tracked, &b = both_.whole;
            ASSERT_EQ(a.width(), b.width());
            if (std::memcmp(a.framebuffer(), b.framebuffer(), a.pitch() * size_t(a.height())) == 0) continue;
            int differing = 0, fx = -1, fy = -1;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (!(a.pixelAt(x, y) == b.pixelAt(x, y)) && differing++ == 0) fx = x, fy = y;
            ADD_FAILURE() << where << ", frame " << i << ": " << differing << " pixels differ, the first at "
                          << fx << ", " << fy;
            failed_ = true;
        }
    }

    BothRenderers both_;
    GLView* view_ = nullptr;
    bool failed_ = false;
};

TEST_F(DamageTrackingTest, EveryScreenDrawsTheSameAsAWholeRedrawThroughASession) {
    for (const std::string& name : screenNames()) {
        Director::getInstance()->reset();
        Scene* scene = makeSceneNamed(name);
        ASSERT_NE(scene, nullptr) << name;
        Director::getInstance()->runWithScene(scene);
        const std::string& where = name;
        checkedFrames(24, where + " at rest");
        int finger = 1;
        for (float y : {150.0f, 330.0f, 510.0f})
            for (float x : {140.0f, 480.0f, 820.0f}) {
                press(finger, Vec2(x, y));
                checkedFrames(3, where + " pressed");
                slide(finger, Vec2(x + 60, y - 20));
                checkedFrames(3, where + " slid");
                lift(finger, Vec2(x + 60, y - 20));
                checkedFrames(4, where + " lifted");
                ++finger;
            }
        checkedFrames(24, where + " at rest again");
        if (failed_) return;
    }
}

} // namespace
