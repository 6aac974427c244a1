// scene-preview: draws scene files the way a screen shows them (the layer fitted to the window
// size), optionally with the file's timeline paused at a frame, into PNG files.
//
//   scene-preview [--resources DIR] [--size WxH] [--frame N] [--raw] --out FILE.png SCENE.csb
//   scene-preview [--resources DIR] [--size WxH] [--columns N] [--raw] --contact-sheet FILE.png SCENE.csb...
//
// A file named like a screen ("XyloScene.csb" is the screen "Xylo") is shown as that screen builds
// it: margins applied, menu strip added. --raw, or a --frame, shows the file alone. --play shows an
// instrument mid-play: fingers held on three of its keys, notes flying, its animals reacting.
#include "app/AppShell.h"
#include "app/LoadingScene.h"
#include "app/Screens.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/GLView.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/screen/Letterbox.h"
#include "instruments/InstrumentScene.h"
#include "navigation/KeyboardFingers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace eng;

namespace {

struct Options {
    std::string resources = MT_RESOURCE_DIR;
    int width = 1136, height = 640;
    int frame = -1;
    int columns = 4;
    bool raw = false;
    bool play = false;
    std::string out;
    bool contactSheet = false;
    int density = 0; // 0: the one the toy picks for the window
    std::vector<std::string> files;
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "scene-preview: %s\n"
                 "usage: scene-preview [--resources DIR] [--size WxH] [--density 1|2] [--frame N] [--raw] "
                 "[--play] --out FILE.png "
                 "SCENE.csb\n"
                 "       scene-preview [--resources DIR] [--size WxH] [--density 1|2] [--columns N] [--raw] "
                 "[--play] --contact-sheet "
                 "FILE.png SCENE.csb...\n",
                 why);
    return 2;
}

bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

void loadContent(const std::string& resources, int density) {
    FileUtils& files = FileUtils::getInstance();
    files.setResourceRoot(resources);
    files.setPictureDensity(density);
    files.addSearchPath("res");
    files.addSearchPath("sounds_ogg");
    installEngineServices();
    for (const auto& sheet : LoadingScene::sheetNames())
        SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
    for (const auto& image : LoadingScene::noteImageNames())
        TextureCache::instance().addImage(image);
}

// The screen a file belongs to: "PercScene.csb" -> "Perc"; "" for overlays and templates.
std::string screenOf(const std::string& file) {
    std::string name = file.substr(file.rfind('/') + 1);
    const std::string suffix = "Scene.csb";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "";
    return name.substr(0, name.size() - suffix.size());
}

AppShell& previewApp() {
    static AppShell app; // the application object the screens read their fitting from
    if (!app.promotedApps) app.promotedApps = new AppItemList();
    return app;
}

void draw(GLView* view, int width, int height, SoftwareRenderer& out) {
    out.resize(width, height);
    out.followView(view);
    out.setClearColor(Color4B{40, 40, 48, 255});
    Director::getInstance()->drawScene(out);
}

// Mid-play: fingers land one after another on the first, the middle and the last key (through the
// real touch input, so the screen reacts as to a child), the last one slides a little so pupils
// follow it, and the notes have a second to fly. Seeded, so the notes fly the same way every run.
void playMidway(Scene* scene) {
    InstrumentScene* screen = nullptr;
    for (Node* child : scene->getChildren())
        if ((screen = dynamic_cast<InstrumentScene*>(child))) break;
    if (!screen || screen->getKeySprites()->size() == 0) return;
    seedRandom(7);
    const KeySpriteList& keys = *screen->getKeySprites();
    size_t n = keys.size();
    std::vector<size_t> picks = {0, n / 2, n - 1};
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    int finger = 1;
    Vec2 last;
    for (size_t k : picks) {
        last = KeyboardFingers::touchPoint(keys.at(k), {}); // on its drawing, as a finger would be
        TouchInput::instance().touchesBegan({{finger++, last}});
        for (int i = 0; i < 12; ++i)
            Director::getInstance()->mainLoop(1.0f / 60);
    }
    TouchInput::instance().touchesMoved({{finger - 1, last + Vec2(6, 4)}});
    for (int i = 0; i < 24; ++i)
        Director::getInstance()->mainLoop(1.0f / 60);
}

// Renders one scene file at the window size; the renderer keeps the picture.
bool renderScene(const std::string& file, int width, int height, int frame, bool raw, bool play,
                 SoftwareRenderer& out) {
    Director* director = Director::getInstance();
    director->reset();
    GLView* view = GLView::createWithFrameSize("Music", Size(float(width), float(height)));
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    director->setOpenGLView(view);
    AppShell::Fitting fit = AppShell::computeFitting(float(width), float(height), 1.0f);
    AppShell& app = previewApp();
    app.horizontalMargin = fit.horizontalMargin;
    app.verticalMargin = fit.verticalMargin;
    app.fitScale = fit.fitScale;

    std::string screen = screenOf(file);
    if (!raw && frame < 0 && !screen.empty()) {
        Scene* built = makeSceneNamed(screen);
        if (!built) {
            std::fprintf(stderr, "scene-preview: no screen named %s\n", screen.c_str());
            return false;
        }
        director->runWithScene(built);
        for (int i = 0; i < 2; ++i)
            director->mainLoop(1.0f / 60);
        if (play) playMidway(built);
        draw(view, width, height, out);
        TouchInput::instance().cancelAll();
        return true;
    }

    Node* root = SceneReader::createNodeWithFile(file);
    if (!root) {
        std::fprintf(stderr, "scene-preview: %s\n", SceneReader::lastError().c_str());
        return false;
    }
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    layer->setScale(fit.fitScale);
    scene->addChild(layer);
    layer->addChild(root);
    // Overlays and templates are placed by their screens: the menu strip along the top, item
    // templates in the middle.
    if (Node* strip = root->getChildByName("menu")) {
        root->setPosition(0, 640 - strip->getContentSize().height + fit.verticalMargin);
    } else if (file.find("Scene.csb") == std::string::npos) {
        root->setPosition(480, 320);
    }
    if (frame >= 0) {
        if (ActionTimeline* timeline = SceneReader::createTimeline(file)) {
            root->runAction(timeline);
            timeline->gotoFrameAndPause(frame);
        }
    }
    director->runWithScene(scene);
    director->mainLoop(0);
    draw(view, width, height, out);
    return true;
}

int contactSheet(const Options& o) {
    const int scale = 3; // tiles at a third of the window size
    int tileW = o.width / scale, tileH = o.height / scale, caption = 28, pad = 12;
    int cols = std::max(1, o.columns);
    int rows = int((o.files.size() + size_t(cols) - 1) / size_t(cols));
    int sheetW = pad + cols * (tileW + pad), sheetH = pad + rows * (tileH + caption + pad);

    std::vector<RefPtr<Texture2D>> tiles;
    for (const std::string& f : o.files) {
        SoftwareRenderer r;
        if (!renderScene(f, o.width, o.height, o.frame, o.raw, o.play, r)) return 1;
        std::vector<uint8_t> px(r.framebuffer(), r.framebuffer() + r.pitch() * size_t(r.height()));
        tiles.emplace_back(Texture2D::createWithPixels(r.width(), r.height(), std::move(px)));
    }
    Director::getInstance()->reset();

    SoftwareRenderer sheet(sheetW, sheetH);
    sheet.setViewTransform(AffineTransform{1, 0, 0, -1, 0, float(sheetH)}); // one unit per pixel, y up
    sheet.setClearColor(Color4B{250, 248, 240, 255});
    sheet.beginFrame();
    Scene* canvas = Scene::create();
    for (size_t i = 0; i < o.files.size(); ++i) {
        int col = int(i) % cols, row = int(i) / cols;
        float x = float(pad + col * (tileW + pad));
        float yTop = float(sheetH - pad - row * (tileH + caption + pad));
        Sprite* tile = Sprite::createWithTexture(tiles[i].get());
        tile->setAnchorPoint({0, 1});
        tile->setScale(1.0f / scale);
        tile->setPosition(x, yTop);
        canvas->addChild(tile);
        std::string name = o.files[i].substr(o.files[i].rfind('/') + 1);
        Label* label = Label::createWithTTF(name, "Arial", 18);
        label->setTextColor(Color4B{30, 30, 40, 255});
        label->setAnchorPoint({0, 1});
        label->setPosition(x, yTop - float(tileH) - 4);
        canvas->addChild(label);
    }
    canvas->visit(sheet, AffineTransform::identity(), 1.0f);
    sheet.endFrame();
    std::string error;
    if (!sheet.savePNG(o.out, &error)) {
        std::fprintf(stderr, "scene-preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--resources")
            o.resources = value();
        else if (a == "--size") {
            if (!parseSize(value(), o.width, o.height)) return usage("--size takes WxH, e.g. 1136x640");
        } else if (a == "--density") {
            o.density = std::atoi(value().c_str());
            if (o.density < 1 || o.density > 2) return usage("--density takes 1 or 2");
        } else if (a == "--frame")
            o.frame = std::atoi(value().c_str());
        else if (a == "--columns")
            o.columns = std::atoi(value().c_str());
        else if (a == "--out")
            o.out = value();
        else if (a == "--raw")
            o.raw = true;
        else if (a == "--play")
            o.play = true;
        else if (a == "--contact-sheet") {
            o.out = value();
            o.contactSheet = true;
        } else if (!a.empty() && a[0] == '-')
            return usage(("unknown flag " + a).c_str());
        else
            o.files.push_back(a);
    }
    // A screen beyond the shapes the layouts allow shows the view the program hands the toy there.
    const Letterbox view = Letterbox::atLaunch(o.width, o.height);
    o.width = view.width;
    o.height = view.height;
    if (o.out.empty() || o.files.empty()) return usage("needs an output file and at least one scene file");
    if (!o.contactSheet && o.files.size() != 1)
        return usage("one scene file per picture (or --contact-sheet)");
    // The pictures the toy would pick there (view scale times the screens' fitting).
    const float viewScale = std::max(float(o.width) / 960, float(o.height) / 640);
    const float fitScale = AppShell::computeFitting(float(o.width), float(o.height), 1.0f).fitScale;
    loadContent(o.resources, o.density > 0 ? o.density : FileUtils::pictureDensityFor(viewScale * fitScale));
    if (o.contactSheet) return contactSheet(o);
    SoftwareRenderer r;
    if (!renderScene(o.files[0], o.width, o.height, o.frame, o.raw, o.play, r)) return 1;
    std::string error;
    if (!r.savePNG(o.out, &error)) {
        std::fprintf(stderr, "scene-preview: %s\n", error.c_str());
        return 1;
    }
    Director::getInstance()->reset();
    return 0;
}
