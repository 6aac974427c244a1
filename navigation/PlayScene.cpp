#include "navigation/PlayScene.h"

#include "app/AppShell.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "extras/PromotedAppsFiles.h"
#include "helpers/ContentLookup.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenRegistry.h"
#include "helpers/ScreenScene.h"
#include "host/NativeHelper.h"

eng::Scene* PlayScene::createScene() {
    return makeScreenScene<PlayScene>(AppShell::currentFitScale());
}

bool PlayScene::init() {
    if (!eng::Layer::init()) return false;
    AppShell* app = AppShell::getInstance();
    float hm = app ? app->horizontalMargin : 0, vm = app ? app->verticalMargin : 0;

    root = eng::SceneReader::createNodeWithFile("PlayScene.csb");
    if (!root) root = eng::Node::create();
    addChild(root);

    playButton = requireNode<eng::Node>(root, "btn_play");
    playButton->setAnchorPoint({0.5f, 0.5f});
    playButton->setScale(0.8f);

    std::string flavour = NativeHelper::getAppType();
    if (flavour == "apptutti") {
        auto* logo = requireNode<eng::Sprite>(root, "logo_music");
        if (eng::Sprite* variant = eng::Sprite::create("logo_pimbo_music_chinski.png"))
            logo->setSpriteFrame(variant->getSpriteFrame());
    }

    auto* playListener = eng::EventListenerTouchOneByOne::create();
    playListener->setSwallowTouches(true);

    playButton->runAction(eng::RepeatForever::create(eng::EaseQuadraticActionInOut::create(
        eng::Sequence::create(eng::ScaleTo::create(0.75f, 0.9f), eng::ScaleTo::create(0.75f, 1.0f)))));

    shelf = requireNode<eng::Node>(root, "ourApps");
    translateNode(shelf, {hm, -vm});
    shelf->setVisible(false);
    shelf->setContentSize(requireNode<eng::Node>(shelf, "bookmark")->getContentSize());

    featuredButton = requireNode<eng::ui::Button>(shelf, "btnApp");
    featuredButton->setAnchorPoint({0.5f, 0.5f});
    featuredButton->setScale(0.85f);
    featuredButton->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) NativeHelper::showParentalGate("OurApps");
    });

    adButton = requireNode<eng::ui::Button>(root, "btnRevmob");
    translateNode(adButton, {hm, -vm});
    adButton->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) NativeHelper::adButtonCall();
    });
    if (flavour == "apptutti" || flavour == "slideme") {
        adButton->setVisible(false);
    } else if (flavour == "amazon") {
        adButton->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.5f), eng::MoveBy::create(0.5f, {0, adButton->getContentSize().height})));
    }

    tv = requireNode<eng::Node>(root, "tv");
    tv->setVisible(false);

    eng::Node* button = playButton;
    playListener->onTouchBegan = [button](eng::Touch* touch, eng::Event* event) {
        if (!isSpriteTouched(touch, event, button)) return false;
        if (eng::Scene* xylo = makeSceneNamed("Xylo"))
            eng::Director::getInstance()->replaceScene(eng::TransitionSlideInT::create(0.5f, xylo));
        return true;
    };
    eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(playListener, playButton);

    scheduleUpdate();

    setOnEnterCallback([this] {
        NativeHelper::getInstance()->onParentalGate = [this](bool passed, const std::string& tag) {
            parentalGateCallback(passed, tag);
        };
    });
    setOnExitTransitionDidStartCallback([] { NativeHelper::getInstance()->onParentalGate = nullptr; });
    setKeyboardEnabled(true);
    NativeHelper::reportScreenChange("Play");
    if (flavour != "slideme") NativeHelper::hideBanner();
    return true;
}

// Runs every frame until the catalogue has entries, then looks for the first one marked "New".
// Without such an entry there is nothing to feature, and the shelf stays hidden.
void PlayScene::update(float) {
    AppShell* app = AppShell::getInstance();
    if (!app || !app->promotedApps || app->promotedApps->empty()) return; // the catalogue may still come
    // A reference to the shell's own list, so the mark and the removal below are seen by whatever
    // else reads it.
    AppItemList& apps = *app->promotedApps;
    std::string ownBundle = NativeHelper::getBundleId();
    size_t i = 0;
    while (i < apps.size() && apps[i]->category != "New")
        ++i;
    if (i == apps.size()) {
        unscheduleUpdate();
        return;
    }
    AppItem* featured = apps[i];
    // True when the marked app is this very program, which should not advertise itself.
    bool removeNew = apps[i]->bundleId == ownBundle;
    if (removeNew && apps.size() >= 5) {
        // Another app takes the mark; the draw never reaches the two fixed entries at the end.
        int j;
        do {
            // With 5 apps the upper bound is 2. The loop draws again whenever it hits i, the
            // program's own entry.
            j = eng::randomInt(0, int(apps.size()) - 3);
        } while (j == int(i));
        // Fetched before the erase, which shifts later entries down: with i = 1 and j = 3, the
        // chosen app ends up at index 2.
        featured = apps[size_t(j)];
    }
    featured->category = "New";
    if (removeNew) apps.erase(apps.begin() + long(i));
    auto* entrance = eng::CallFunc::create([this] { playShelfEntrance(); });
    AppShell::downloadAndLoadButton(featured->iconLink, promotion::iconCachePath(featured->appId),
                                    featuredButton, entrance);
    unscheduleUpdate();
}

// The shelf appears after 0.5 seconds and has risen by its own height at 1.0; the ad button
// follows from 1.5 to 2.0. Show comes before the move because the shelf has been hidden since
// init. The featured button keeps pulsing between scales 0.75 and 0.85 meanwhile.
void PlayScene::playShelfEntrance() {
    featuredButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.4f, 0.75f), eng::ScaleTo::create(0.4f, 0.85f))));
    shelf->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::Show::create(),
                                           eng::MoveBy::create(0.5f, {0, shelf->getContentSize().height})));
    adButton->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.5f), eng::MoveBy::create(0.5f, {0, adButton->getContentSize().height})));
}

void PlayScene::onKeyReleased(eng::KeyCode, eng::Event*) {
    eng::Director::getInstance()->end();
}

void PlayScene::parentalGateCallback(bool passed, std::string tag) {
    if (!passed || tag != "OurApps") return;
    // If no scene can be made, the home screen stays.
    if (eng::Scene* ourApps = makeSceneNamed("OurApps"))
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, ourApps));
}
