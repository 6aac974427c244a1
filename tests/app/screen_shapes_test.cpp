// Every screen on every screen shape: the view the platform hands the toy (the screen's ratio
// kept between 5:4 and 1.775:1, bars beyond) shows each control whole. Controls are the buttons,
// texts, menu entries, "parents" and the sax set buttons; a control cut by the view's edge is one
// a child cannot see or reach.
#include "support/ToyFixture.h"

#include "app/Screens.h"
#include "engine/render/GLView.h"
#include "engine/screen/Letterbox.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <regex>
#include <sstream>

using namespace toytest;

namespace {

struct ScreenShape {
    int width, height;
};
const ScreenShape kShapes[] = {{960, 640},   {1136, 640},  {1024, 768}, {2160, 1080},
                               {2400, 1080}, {2560, 1080}, {800, 1280}};

bool isControl(const eng::Node* node) {
    static const std::regex named("menu_icon[0-9]+|parents|sax_set_button[0-9]+|btn_play|title");
    return dynamic_cast<const eng::ui::Button*>(node) || dynamic_cast<const eng::ui::Text*>(node) ||
           std::regex_match(node->getName(), named);
}

// The control's content rectangle as view pixels (origin top-left), from its four corners.
struct PixelBox {
    float left, top, right, bottom;
};
PixelBox boxOnView(const eng::Node* node, const eng::GLView& view) {
    eng::AffineTransform toPixels = view.designToWindow();
    eng::Size s = node->getContentSize();
    PixelBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (eng::Vec2 corner :
         {eng::Vec2(0, 0), eng::Vec2(s.width, 0), eng::Vec2(0, s.height), eng::Vec2(s.width, s.height)}) {
        eng::Vec2 p = toPixels.apply(node->convertToWorldSpace(corner));
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.top = std::min(b.top, p.y);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

// Hidden branches are skipped, except the menu's entries, which take taps while hidden; what a
// scroll view holds is clipped by it on purpose, so only the scroll view itself counts.
// slack: pixels a control may reach past an edge. Between 5:4 and 3:2 (and 3:2 and 1.775:1)
// the toy's fitting moves edge widgets by margins that only approximate the free space, by up to
// a few pixels (the start-up's worked values); the platform keeps that, but nothing more.
void collectCut(const eng::Node* node, const eng::GLView& view, bool shown, float slack,
                std::vector<std::string>& cut) {
    if (node->getName() == "btnRevmob") return; // waits below the screen until it rises
    const bool menuEntry = std::regex_match(node->getName(), std::regex("m[1-7]"));
    shown = shown && node->isVisible();
    if ((shown || menuEntry) && (isControl(node) || menuEntry) && node->getContentSize().width > 0) {
        PixelBox b = boxOnView(node, view);
        const eng::Size frame = view.getFrameSize();
        if (b.left < -slack || b.top < -slack || b.right > frame.width + slack ||
            b.bottom > frame.height + slack) {
            std::ostringstream o;
            o << node->getName() << " at (" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom
              << ")";
            cut.push_back(o.str());
        }
    }
    if (dynamic_cast<const eng::ui::ScrollView*>(node)) return;
    for (const eng::Node* child : node->getChildren())
        collectCut(child, view, shown, slack, cut);
}

class ScreenShapes : public ToyTest {};

TEST_F(ScreenShapes, EveryControlIsWholeOnEveryShape) {
    for (const ScreenShape& shape : kShapes) {
        const eng::Letterbox box = eng::Letterbox::atLaunch(shape.width, shape.height);
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + ", view " +
                     std::to_string(box.width) + "x" + std::to_string(box.height));
        EXPECT_LE(double(box.width) / box.height, eng::kWidestViewRatio + 1e-9);
        for (const std::string& name : screenNames()) {
            SCOPED_TRACE(name);
            eng::Director::getInstance()->reset();
            eng::GLView* view = eng::GLView::createWithFrameSize("Music", box.viewSize());
            view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
            eng::Director::getInstance()->setOpenGLView(view);
            AppShell::Fitting f = AppShell::computeFitting(float(box.width), float(box.height), 1);
            setFitting(f.horizontalMargin, f.verticalMargin, f.fitScale);
            run(makeSceneNamed(name));
            frames(2);
            // Free space beside the shrunk layer, in layer units, against the margin used.
            const float fs = f.fitScale;
            const float excess = std::max(
                {0.0f, f.horizontalMargin - 480 * (1 - fs) / fs, f.verticalMargin - 320 * (1 - fs) / fs});
            const float slack = excess * fs * view->getScale() + 1; // and a pixel of rounding
            std::vector<std::string> cut;
            collectCut(runningScene(), *view, true, slack, cut);
            EXPECT_TRUE(cut.empty()) << "cut by the view's edge: " << ::testing::PrintToString(cut);
        }
    }
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setOpenGLView(nullptr);
}

} // namespace
