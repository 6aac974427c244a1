// Hit map: on every instrument screen at 3:2, 16:9 and 4:3, a tap on the pixels a key is drawn
// with plays that key, and a tap on a character, on decoration or on the bare background (sky,
// grass) plays nothing (right beside a key's drawing it may play that key: a finger is wider than
// an outline).
//
// Nothing here knows a screen's art. Which drawn thing owns a pixel is measured on the real
// screen, drawn by the real renderer: the screen is drawn again and again with the nodes behind
// one node left out, and the node owns the pixels whose cover it adds. Hidden lit overlays are
// drawn shown, since they are what the child sees under the finger. Taps go through the real key
// engine of the real scene.
#include "app/Screens.h"
#include "engine/events/TouchInput.h"
#include "engine/render/GLView.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "instruments/InstrumentScene.h"
#include "support/ToyFixture.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using namespace toytest;

namespace {

struct Window {
    int width, height;
    const char* shape;
};
const Window kWindows[] = {{960, 640, "3:2"}, {1136, 640, "16:9"}, {1024, 768, "4:3"}};

// Design units: how far outside its drawn pixels a key may still answer a tap on decoration or a
// character's outline (about a small fingertip's half width), and the part of a region's edge
// that is not sampled (anti-aliased rims).
constexpr float kDecorationReach = 24;
constexpr float kCharacterReach = 14;
constexpr int kEdgePixels = 2;
constexpr int kSamplesPerKey = 40;
constexpr int kSamplesPerNode = 40;
// The background shows between everything else, so it is tapped as a grid over the screen.
constexpr int kSamplesOnBackground = 3000;

// The frames the characters are drawn with (their art lives in the characters group).
std::set<const eng::SpriteFrame*> characterFrames() {
    std::set<const eng::SpriteFrame*> frames;
    std::ifstream in(MT_SOURCE_DIR "/content/art/sheets.json");
    nlohmann::json manifest = nlohmann::json::parse(in);
    for (const auto& sheet : manifest["sheets"])
        for (const auto& f : sheet["frames"])
            if (f["svg"].get<std::string>().rfind("characters/", 0) == 0)
                if (auto* frame = eng::SpriteFrameCache::instance().getSpriteFrameByName(f["name"]))
                    frames.insert(frame);
    return frames;
}

// One drawn thing of the screen: a child of the scene file's root, or a layer of its own (the
// menu overlay) drawn over the scene.
struct Part {
    eng::Node* node;
    std::string name;
    int key = -1;       // index in the key list, or -1
    bool drawn = false; // drawn in the hit map (visible, or a hidden key shown for it)
    bool character = false;
    bool overlay = false; // a layer of the screen other than the scene file (the menu)
    std::vector<uint8_t> mask;
    bool background = false; // the screen's backdrop, behind everything
};

struct KeyState {
    eng::Vec2 position;
    float rotation, scaleX, scaleY;
    bool visible;
    eng::SpriteFrame* frame;
};

class HitMap {
public:
    HitMap(InstrumentScene* screen, eng::GLView* view) : screen_(screen), view_(view) {
        w_ = int(view->getFrameSize().width);
        h_ = int(view->getFrameSize().height);
        unitsPerPixel_ = 1 / view->getScale() / screen->getScale();
        collectParts();
        measureOwnership();
        labelKeys();
    }

    // Every problem found, one line each.
    std::vector<std::string> check() {
        std::vector<std::string> problems;
        const KeySpriteList& keys = *screen_->getKeySprites();
        for (int k = 0; k < int(keys.size()); ++k) {
            std::vector<int> samples = interior([&](int p) { return keyOf_[p] == k; }, kSamplesPerKey);
            std::string name = keys.at(size_t(k))->getName();
            if (samples.empty()) {
                problems.push_back(name + " has no visible pixels to tap");
                continue;
            }
            int wrong = 0;
            std::string example;
            for (int p : samples) {
                int played = tapAt(p);
                taps_.push_back({p, played == k});
                if (played == k) continue;
                if (wrong++ == 0) example = describe(p) + " plays " + keyName(played);
            }
            if (wrong)
                problems.push_back(name + ": " + std::to_string(wrong) + " of " +
                                   std::to_string(samples.size()) + " taps on its picture miss it, e.g. " +
                                   example);
        }
        for (const Part& part : parts_)
            if (part.key >= 0 && !part.node->isVisible())
                if (std::string end = drawingRunsOn(part); !end.empty())
                    problems.push_back(part.name + ": its resting picture runs on past its tap area at " +
                                       end);
        for (const Part& part : parts_) {
            if (!part.drawn || part.key >= 0 || part.overlay || paired_.count(part.node)) continue;
            float reach = (part.character ? kCharacterReach : kDecorationReach) / unitsPerPixel_;
            std::vector<int> samples =
                interior([&](int p) { return part.mask[size_t(p)] && keyOf_[p] == -1 && !menu_[size_t(p)]; },
                         part.background ? kSamplesOnBackground : kSamplesPerNode);
            int wrong = 0;
            std::string example;
            for (int p : samples) {
                int played = tapAt(p);
                taps_.push_back({p, played < 0 || nearKey(p, played, reach)});
                if (played < 0 || nearKey(p, played, reach)) continue;
                if (wrong++ == 0) example = describe(p) + " plays " + keyName(played);
            }
            if (wrong)
                problems.push_back(std::string(part.character    ? "character "
                                               : part.background ? ""
                                                                 : "decoration ") +
                                   part.name + ": " + std::to_string(wrong) + " of " +
                                   std::to_string(samples.size()) + " taps play a key, e.g. " + example);
        }
        return problems;
    }

    // A picture of the map for people: keys in note colours, characters red, decoration grey,
    // taps green where right and magenta where wrong (portable pixmap).
    void write(const std::string& path) const {
        static const uint8_t palette[7][3] = {{255, 77, 94},  {255, 154, 31},  {255, 210, 31}, {76, 217, 100},
                                              {63, 169, 255}, {155, 107, 255}, {255, 111, 207}};
        std::vector<uint8_t> rgb(size_t(w_) * size_t(h_) * 3, 24);
        for (const Part& part : parts_) {
            if (!part.drawn || part.key >= 0 || part.overlay || part.background) continue;
            uint8_t shade = part.character ? 0 : 90;
            for (size_t p = 0; p < part.mask.size(); ++p)
                if (part.mask[p]) {
                    rgb[p * 3] = part.character ? 150 : shade;
                    rgb[p * 3 + 1] = rgb[p * 3 + 2] = shade;
                }
        }
        for (size_t p = 0; p < keyOf_.size(); ++p) {
            if (keyOf_[p] == -2) rgb[p * 3] = rgb[p * 3 + 1] = rgb[p * 3 + 2] = 255;
            if (keyOf_[p] >= 0)
                for (int c = 0; c < 3; ++c)
                    rgb[p * 3 + size_t(c)] = palette[keyOf_[p] % 7][c];
            if (menu_[p]) rgb[p * 3 + 2] = 200;
        }
        for (auto [p, ok] : taps_)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int q = p + dy * w_ + dx;
                    if (q < 0 || q >= w_ * h_) continue;
                    uint8_t* o = &rgb[size_t(q) * 3];
                    o[0] = ok ? 0 : 255, o[1] = ok ? 255 : 0, o[2] = ok ? 0 : 255;
                }
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << w_ << " " << h_ << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    }

private:
    // A lit overlay long along one axis (a string, a bar, a key) lights the resting picture under
    // it. If that picture carries on past the overlay's ends (the same colours across the line a
    // little further out), part of what the child sees as this key does not answer a tap there.
    // Returns where, or "".
    std::string drawingRunsOn(const Part& key) {
        eng::Rect box = worldBox(key.node);
        eng::AffineTransform t = view_->designToWindow();
        eng::Vec2 a = t.apply({box.minX(), box.minY()});
        eng::Vec2 b = t.apply({box.maxX(), box.maxY()});
        int x0 = int(std::lround(std::min(a.x, b.x))), x1 = int(std::lround(std::max(a.x, b.x))) - 1;
        int y0 = int(std::lround(std::min(a.y, b.y))), y1 = int(std::lround(std::max(a.y, b.y))) - 1;
        bool horizontal = x1 - x0 >= 3 * (y1 - y0);
        if (!horizontal && y1 - y0 < 3 * (x1 - x0)) return "";
        auto at = [&](int along, int across) {
            return horizontal ? across * w_ + along : along * w_ + across;
        };
        int lo = horizontal ? x0 : y0, hi = horizontal ? x1 : y1;
        int from = horizontal ? y0 : x0, to = horizontal ? y1 : x1;
        int limit = horizontal ? w_ : h_, acrossLimit = horizontal ? h_ : w_;
        for (int dir : {-1, 1}) {
            // The lit drawing's last cross-section at this end, a little inside its tip.
            std::vector<int> line;
            int inside = dir < 0 ? lo : hi;
            for (; inside >= std::max(0, lo) && inside <= std::min(limit - 1, hi); inside -= dir) {
                line.clear();
                for (int c = std::max(0, from); c <= std::min(acrossLimit - 1, to); ++c)
                    if (key.mask[size_t(at(inside, c))]) line.push_back(c);
                if (line.size() >= 2) break;
            }
            inside -= 3 * dir;
            if (line.size() < 2 || inside < 0 || inside >= limit) continue;
            bool runsOn = true;
            for (int d = 6; d <= 14 && runsOn; ++d) {
                int out = (dir < 0 ? lo : hi) + dir * d;
                if (out < 0 || out >= limit) {
                    runsOn = false;
                    break;
                }
                size_t same = 0;
                for (int c : line)
                    if (keyOf_[size_t(at(out, c))] == -1 && !menu_[size_t(at(out, c))] &&
                        similar(rest_[size_t(at(inside, c))], rest_[size_t(at(out, c))]))
                        ++same;
                runsOn = same >= std::max<size_t>(2, line.size() * 3 / 10);
            }
            if (runsOn) return describe(at((dir < 0 ? lo : hi) + dir * 10, line[line.size() / 2]));
        }
        return "";
    }

    static bool similar(uint32_t p, uint32_t q) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)) > 20) return false;
        return true;
    }

    void collectParts() {
        const KeySpriteList& keys = *screen_->getKeySprites();
        std::map<eng::Node*, int> keyIndex;
        characters_ = characterFrames();
        const auto& characters = characters_;
        for (int k = 0; k < int(keys.size()); ++k)
            keyIndex[keys.at(size_t(k))] = k;
        for (eng::Node* child : screen_->sortedChildren()) {
            if (child == screen_->getRoot()) {
                for (eng::Node* n : child->sortedChildren()) {
                    Part part{n, n->getName(), -1, false, false, false, {}};
                    auto it = keyIndex.find(n);
                    if (it != keyIndex.end()) part.key = it->second;
                    part.background = n->getName() == "background";
                    part.drawn = n->isVisible() || part.key >= 0;
                    auto* sprite = dynamic_cast<eng::Sprite*>(n);
                    part.character = sprite && characters.count(sprite->getSpriteFrame());
                    parts_.push_back(part);
                }
            } else {
                // Emitters hold no particles at rest; the menu overlay is drawn over everything.
                Part part{
                    child, child->getName().empty() ? "overlay" : child->getName(), -1, false, false, false,
                    {}};
                part.drawn = child->isVisible();
                part.overlay = true;
                parts_.push_back(part);
            }
        }
        // A visible sprite drawn exactly where a hidden key lies is that key's unlit picture.
        for (const Part& part : parts_) {
            if (part.key >= 0 || !part.drawn || part.overlay) continue;
            for (const Part& key : parts_)
                if (key.key >= 0 && !key.node->isVisible() && sameBox(part.node, key.node))
                    paired_[part.node] = key.key;
        }
    }

    static bool sameBox(eng::Node* a, eng::Node* b) {
        eng::Rect ra = worldBox(a), rb = worldBox(b);
        auto near = [](float x, float y) { return std::abs(x - y) < 1; };
        return near(ra.origin.x, rb.origin.x) && near(ra.origin.y, rb.origin.y) &&
               near(ra.size.width, rb.size.width) && near(ra.size.height, rb.size.height);
    }
    static eng::Rect worldBox(eng::Node* n) {
        eng::Size s = n->getContentSize();
        eng::Vec2 a = n->convertToWorldSpace({0, 0}), b = n->convertToWorldSpace({s.width, s.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }

    // Cover of the parts from index `from` on (earlier parts left out), as drawn.
    std::vector<uint8_t> coverFrom(size_t from) {
        std::vector<bool> was;
        for (size_t i = 0; i < parts_.size(); ++i) {
            was.push_back(parts_[i].node->isVisible());
            parts_[i].node->setVisible(i >= from && parts_[i].drawn);
        }
        renderer_.resize(w_, h_);
        renderer_.followView(view_);
        renderer_.setClearColor(eng::Color4B{0, 0, 0, 0});
        eng::Director::getInstance()->drawScene(renderer_);
        const uint8_t* px = renderer_.framebuffer();
        std::vector<uint8_t> alpha(size_t(w_) * size_t(h_));
        for (size_t p = 0; p < alpha.size(); ++p)
            alpha[p] = px[p * 4 + 3];
        for (size_t i = 0; i < parts_.size(); ++i)
            parts_[i].node->setVisible(was[i]);
        return alpha;
    }

    // A part owns the pixels where the cover of the parts from it on exceeds, by more than half,
    // the cover of the parts after it: it is drawn there and nothing in front hides it.
    void measureOwnership() {
        renderer_.resize(w_, h_);
        renderer_.followView(view_);
        eng::Director::getInstance()->drawScene(renderer_);
        const uint32_t* shown = reinterpret_cast<const uint32_t*>(renderer_.framebuffer());
        rest_.assign(shown, shown + size_t(w_) * size_t(h_));
        std::vector<uint8_t> after = coverFrom(parts_.size());
        for (size_t i = parts_.size(); i-- > 0;) {
            if (!parts_[i].drawn) continue;
            std::vector<uint8_t> with = coverFrom(i);
            parts_[i].mask.assign(with.size(), 0);
            for (size_t p = 0; p < with.size(); ++p)
                parts_[i].mask[p] = with[p] >= 128 && with[p] - after[p] >= 96;
            if (!parts_[i].overlay) splitChildren(i, with);
            after = std::move(with);
        }
        for (Part& part : children_)
            parts_.push_back(std::move(part));
        children_.clear();
        // The menu switches screens as a finger lands: no tap goes near its entries.
        std::vector<eng::Rect> boxes;
        for (const Part& part : parts_)
            if (part.overlay && part.drawn) collectBoxes(part.node, boxes);
        menu_.assign(size_t(w_) * size_t(h_), 0);
        for (int p = 0; p < w_ * h_; ++p) {
            eng::Vec2 d = designPoint(p);
            for (const eng::Rect& b : boxes)
                if (d.x >= b.minX() - 8 && d.x <= b.maxX() + 8 && d.y >= b.minY() - 8 && d.y <= b.maxY() + 8)
                    menu_[size_t(p)] = 1;
        }
    }

    // A node's children (a stand under its drum, pupils on a face) are things of their own: each
    // owns the pixels its hiding takes away, and they leave the node's own mask.
    void splitChildren(size_t i, const std::vector<uint8_t>& with) {
        for (eng::Node* c : parts_[i].node->getChildren()) {
            if (!c->isVisible()) continue;
            c->setVisible(false);
            std::vector<uint8_t> without = coverFrom(i);
            c->setVisible(true);
            auto* sprite = dynamic_cast<eng::Sprite*>(c);
            Part part{c, c->getName(), -1, true, sprite && characters_.count(sprite->getSpriteFrame()), false,
                      {}};
            part.mask.assign(with.size(), 0);
            for (size_t p = 0; p < with.size(); ++p)
                if (with[p] >= 128 && with[p] - without[p] >= 96) {
                    part.mask[p] = 1;
                    parts_[i].mask[p] = 0;
                }
            children_.push_back(std::move(part));
        }
    }

    static void collectBoxes(eng::Node* node, std::vector<eng::Rect>& boxes) {
        if (!node->isVisible()) return;
        eng::Size s = node->getContentSize();
        if (s.width > 0 && s.height > 0 && !dynamic_cast<eng::Layer*>(node)) boxes.push_back(worldBox(node));
        for (eng::Node* c : node->getChildren())
            collectBoxes(c, boxes);
    }

    // keyOf_: the key whose picture (lit overlay or unlit twin) owns the pixel; -1 none, -2 more
    // than one (not sampled).
    void labelKeys() {
        keyOf_.assign(size_t(w_) * size_t(h_), -1);
        for (const Part& part : parts_) {
            int k = part.key >= 0 ? part.key : (paired_.count(part.node) ? paired_[part.node] : -1);
            if (k < 0 || !part.drawn) continue;
            for (size_t p = 0; p < keyOf_.size(); ++p)
                if (part.mask[p]) keyOf_[p] = (keyOf_[p] == -1 || keyOf_[p] == k) ? k : -2;
        }
    }

    // Up to `cap` pixels of a region, each with its whole neighbourhood inside the region, spread
    // evenly over it.
    template <class InRegion> std::vector<int> interior(InRegion in, int cap) const {
        std::vector<int> all;
        const int e = kEdgePixels;
        for (int y = e; y < h_ - e; ++y)
            for (int x = e; x < w_ - e; ++x) {
                if (!in(y * w_ + x)) continue;
                bool inside = true;
                for (int dy = -e; dy <= e && inside; ++dy)
                    for (int dx = -e; dx <= e && inside; ++dx)
                        inside = in((y + dy) * w_ + x + dx);
                if (inside) all.push_back(y * w_ + x);
            }
        if (int(all.size()) <= cap) return all;
        std::vector<int> picked;
        for (int i = 0; i < cap; ++i)
            picked.push_back(all[size_t(i) * all.size() / size_t(cap) + all.size() / size_t(2 * cap)]);
        return picked;
    }

    bool nearKey(int p, int key, float reach) const {
        int r = int(std::ceil(reach)), x0 = p % w_, y0 = p / w_;
        for (int y = std::max(0, y0 - r); y <= std::min(h_ - 1, y0 + r); ++y)
            for (int x = std::max(0, x0 - r); x <= std::min(w_ - 1, x0 + r); ++x)
                if (keyOf_[size_t(y * w_ + x)] == key && std::hypot(x - x0, y - y0) <= reach) return true;
        return false;
    }

    eng::Vec2 designPoint(int p) const { return view_->windowToDesign({p % w_ + 0.5f, p / w_ + 0.5f}); }

    // Where a pixel lies in the scene file's own coordinates, which is where a redraw looks.
    std::string describe(int p) const {
        eng::Vec2 d = screen_->getRoot()->convertToNodeSpace(designPoint(p));
        std::ostringstream s;
        s << "(" << int(std::lround(d.x)) << ", " << int(std::lround(d.y)) << ")";
        return s.str();
    }

    std::string keyName(int k) const {
        return k < 0 ? "nothing" : screen_->getKeySprites()->at(size_t(k))->getName();
    }

    // Presses a finger at a pixel, reads which key the key engine took, and takes the finger
    // away (cancelled, so no button acts); keys are put back as they were, so the next tap meets
    // the same screen.
    int tapAt(int p) {
        const KeySpriteList& keys = *screen_->getKeySprites();
        std::vector<KeyState> before;
        for (eng::Sprite* k : keys)
            before.push_back({k->getPosition(), k->getRotation(), k->getScaleX(), k->getScaleY(),
                              k->isVisible(), k->getSpriteFrame()});
        eng::Vec2 at = designPoint(p);
        int finger = ++finger_;
        eng::TouchInput::instance().touchesBegan({{finger, at}});
        int played = -1;
        for (MTouch* record : *screen_->getActiveTouches())
            if (record->touchId == finger) played = record->keyIndex;
        eng::TouchInput::instance().touchesCancelled({{finger, at}});
        for (size_t i = 0; i < keys.size(); ++i) {
            eng::Sprite* k = keys.at(i);
            k->setPosition(before[i].position);
            k->setRotation(before[i].rotation);
            k->setScaleX(before[i].scaleX);
            k->setScaleY(before[i].scaleY);
            k->setVisible(before[i].visible);
            if (before[i].frame && k->getSpriteFrame() != before[i].frame) k->setSpriteFrame(before[i].frame);
        }
        return played;
    }

    InstrumentScene* screen_;
    eng::GLView* view_;
    int w_ = 0, h_ = 0;
    float unitsPerPixel_ = 1;
    std::vector<Part> parts_;
    std::map<eng::Node*, int> paired_;
    std::vector<Part> children_; // split off their parents while the parents are measured
    std::set<const eng::SpriteFrame*> characters_;
    std::vector<uint8_t> menu_;
    std::vector<int> keyOf_;
    std::vector<uint32_t> rest_; // the screen as the child sees it before a tap
    eng::SoftwareRenderer renderer_;
    int finger_ = 1000;
    std::vector<std::pair<int, bool>> taps_;
};

class HitMapTest : public ToyTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HitMapTest, EveryKeyAnswersWhereItIsDrawnAndNothingElsePlays) {
    const std::string name = GetParam();
    for (const Window& window : kWindows) {
        SCOPED_TRACE(name + " at " + window.shape);
        eng::Director::getInstance()->reset();
        eng::GLView* view =
            eng::GLView::createWithFrameSize("hit map", {float(window.width), float(window.height)});
        view->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
        eng::Director::getInstance()->setOpenGLView(view);
        AppShell::Fitting fit = AppShell::computeFitting(float(window.width), float(window.height), 1);
        setFitting(fit.horizontalMargin, fit.verticalMargin, fit.fitScale);
        run(makeSceneNamed(name));
        auto* screen = toytest::screen<InstrumentScene>();
        ASSERT_NE(screen, nullptr);
        HitMap map(screen, view);
        std::vector<std::string> problems = map.check();
        // MT_HIT_MAP_DIR=folder writes each map as a picture, for whoever redraws a screen.
        if (const char* dir = std::getenv("MT_HIT_MAP_DIR"))
            map.write(std::string(dir) + "/" + name + "-" + std::to_string(window.width) + "x" +
                      std::to_string(window.height) + ".ppm");
        std::string all;
        for (const std::string& p : problems)
            all += "\n  " + p;
        EXPECT_TRUE(problems.empty()) << name << " at " << window.width << "x" << window.height << ":" << all;
        eng::Director::getInstance()->setOpenGLView(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HitMapTest, ::testing::ValuesIn(kInstrumentScreens),
                         [](const auto& info) { return info.param; });

} // namespace
