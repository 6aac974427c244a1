#include "navigation/MenuLayer.h"

#include "app/AppShell.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/SceneReader.h"
#include "helpers/ContentLookup.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenRegistry.h"
#include "host/NativeHelper.h"

namespace {
// A single-touch listener on node that claims touches landing inside the node's rectangle
// (hidden or not) and runs onTap for them; touches are not swallowed.
void listenForTaps(eng::Node* node, std::function<void()> onTap) {
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(false);
    l->onTouchBegan = [node, onTap](eng::Touch* touch, eng::Event* event) {
        if (!isSpriteTouched(touch, event, node)) return false;
        onTap();
        return true;
    };
    eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, node);
}
} // namespace

MenuLayer* MenuLayer::create() {
    return eng::createAndInit<MenuLayer>();
}

MenuLayer::~MenuLayer() = default;

bool MenuLayer::init() {
    if (!eng::Layer::init()) return false;
    currentSceneIndex_ = 0;
    float hm = AppShell::getInstance() ? AppShell::getInstance()->horizontalMargin : 0;

    eng::Node* tree = eng::SceneReader::createNodeWithFile("MenuLayer.csb");
    // An empty node takes the place of a scene file that gives none, so the lookups below still
    // have a tree to search.
    if (!tree) tree = eng::Node::create();
    auto find = [tree](const std::string& name) { return requireNode<eng::Node>(tree, name); };
    // This node serves only for its size, which is read before the removal because removing it may
    // release it.
    eng::Node* strip = find("menu");
    setContentSize(strip->getContentSize());
    strip->removeFromParent(true);
    addChild(tree);

    eng::Node* parents = find("parents");
    parents->setScale(0.6f);
    translateNode(parents, {hm / 2, 0});
    find("indicator_circle")->setVisible(false);
    for (int i = 1; i <= 8; ++i)
        find("indicator_line" + to_str(i))->setVisible(false);

    // Entry k is the node named m(k+1), so index 0 is "m1" and index 6 is "m7". The entries start
    // hidden but still take taps.
    for (int k = 0; k < kEntries; ++k) {
        eng::Node* item = find("m" + to_str(k + 1));
        item->setVisible(false);
        menuItems_.pushBack(item);
        listenForTaps(item, [this, k] {
            eng::log("menu change: %d", k);
            setCurrentSceneIndex(k, false);
        });
    }

    std::string flavour = NativeHelper::getAppType();
    if (!AppShell::isStoreWithoutCatalogue(flavour)) {
        listenForTaps(parents, [] { NativeHelper::showParentalGate("Extras"); });
    } else {
        // Hiding alone would not stop taps, since the listener ignores visibility; that is why
        // this branch adds no listener.
        parents->setVisible(false);
        if (flavour == "slideme") NativeHelper::hideBanner();
    }
    setKeyboardEnabled(true);

    setOnEnterCallback([this] {
        NativeHelper::getInstance()->onParentalGate = [this](bool passed, const std::string& tag) {
            parentalGateCallback(passed, tag);
        };
    });
    setOnExitTransitionDidStartCallback([] { NativeHelper::getInstance()->onParentalGate = nullptr; });
    return true;
}

// With markOnly the entry is shown without changing scene, even for the current index: the index
// starts at 0 with its entry hidden, so marking 0 still has work to do. For index 3 without
// markOnly, entries 0 to 2 are hidden, 3 is shown and its scene replaces the running one.
void MenuLayer::setCurrentSceneIndex(int index, bool markOnly) {
    if (index == currentSceneIndex_ && !markOnly) return;
    currentSceneIndex_ = index;
    for (int i = 0; i < kEntries; ++i) {
        eng::Node* item = menuItems_.at(size_t(i));
        if (i != index) {
            item->setVisible(false);
            continue;
        }
        item->setVisible(true);
        if (!markOnly) {
            if (eng::Scene* scene = makeMenuScene(index)) eng::Director::getInstance()->replaceScene(scene);
        }
        return; // the entries after it keep their visibility: the overlay leaves with its scene
    }
}

void MenuLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) onBackPressed();
}

void MenuLayer::onBackPressed() {
    if (eng::Scene* home = makeHomeScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionSlideInB::create(0.5f, home));
}

// The tag must match the one passed to showParentalGate in init; other answers are ignored.
void MenuLayer::parentalGateCallback(bool passed, std::string tag) {
    if (!passed || tag != "Extras") return;
    if (eng::Scene* extras = makeExtrasScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, extras));
}
