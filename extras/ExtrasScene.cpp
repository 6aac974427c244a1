#include "extras/ExtrasScene.h"

#include "app/AppShell.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Widget.h"
#include "helpers/ContentLookup.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenRegistry.h"
#include "helpers/ScreenScene.h"
#include "host/NativeHelper.h"

#ifndef MT_YOUTUBE_URL
#define MT_YOUTUBE_URL "https://www.youtube.com/user/pimbo?sub_confirmation=1"
#endif
#ifndef MT_TWITTER_URL
#define MT_TWITTER_URL "https://twitter.com/PimboApps"
#endif
#ifndef MT_FACEBOOK_URL
#define MT_FACEBOOK_URL "https://www.facebook.com/Pimbo"
#endif
#ifndef MT_WEBSITE_URL
#define MT_WEBSITE_URL "https://www.musictoy.example/"
#endif

// Init copies these strings into the button callbacks, so a later change shows only on a page
// built afterwards.
std::string youtubeUrl = MT_YOUTUBE_URL;
std::string twitterUrl = MT_TWITTER_URL;
std::string facebookUrl = MT_FACEBOOK_URL;
std::string websiteUrl = MT_WEBSITE_URL;

namespace {
// Passed in place of an address; addTouchListenerForButton compares the link with it.
constexpr const char* kRateMarker = "rate";

void pressFeedback(eng::Node* button) {
    // A second tap within the 0.6 seconds would otherwise run two scalings at once. The sequence
    // ends at scale 1.0 even if the first was stopped half-way, so a button with another resting
    // scale would lose it.
    button->stopAllActions();
    button->runAction(
        eng::Sequence::create(eng::ScaleTo::create(0.3f, 0.8f), eng::ScaleTo::create(0.3f, 1.0f)));
}

void onEnded(eng::ui::Widget* button, std::function<void()> action) {
    // A widget holds a single touch callback, so calling this again for the same button replaces
    // its action.
    button->addTouchEventListener([action](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) action();
    });
}
} // namespace

eng::Scene* ExtrasScene::createScene() {
    return makeScreenScene<ExtrasScene>(AppShell::currentFitScale());
}

std::string ExtrasScene::emailSubject() {
    return std::string("Pimbo Music") + " " + "Android" + " - contact";
}

std::string ExtrasScene::emailBody(const std::string& version) {
    return "Hi, \n\nApp version: " + version;
}

eng::ui::Widget* ExtrasScene::button(const std::string& name) {
    return requireNode<eng::ui::Widget>(root, name);
}

bool ExtrasScene::init() {
    if (!eng::Layer::init()) return false;
    AppShell* app = AppShell::getInstance();
    // Without an app shell both margins are zero and the Back button stays where the scene file
    // puts it.
    float hm = app ? app->horizontalMargin : 0, vm = app ? app->verticalMargin : 0;
    root = eng::SceneReader::createNodeWithFile("ExtrasScene.csb");
    // An empty node stands in for a scene that could not be loaded, so root is not null from here
    // on.
    if (!root) root = eng::Node::create();
    addChild(root);

    btnBack = button("btnBack");
    btnBack->setAnchorPoint({0.5f, 0.5f});
    translateNode(btnBack, {-hm, vm});
    btnYoutube = button("btnYoutube");
    btnTwitter = button("btnTwitter");
    btnFacebook = button("btnFacebook");
    btnEmail = button("btnEmail");
    btnRate = button("btnRate");
    btnWebsite = button("btnWebsite");
    for (eng::ui::Widget* b : {btnYoutube, btnTwitter, btnFacebook, btnEmail, btnRate, btnWebsite})
        b->setAnchorPoint({0.5f, 0.5f});

    onEnded(btnBack, [this] { onBackPressed(); });
    addTouchListenerForButton(btnYoutube, youtubeUrl);
    addTouchListenerForButton(btnTwitter, twitterUrl);
    addTouchListenerForButton(btnFacebook, facebookUrl);
    // A local copy lets the callback capture just the button; the subject and body helpers are
    // static and need no scene.
    eng::ui::Widget* email = btnEmail;
    onEnded(btnEmail, [email] {
        pressFeedback(email);
        std::string version = NativeHelper::getAppVersion();
        NativeHelper::sendEmail(emailSubject(), emailBody(version), "");
    });
    addTouchListenerForButton(btnRate, kRateMarker);
    addTouchListenerForButton(btnWebsite, websiteUrl);

    NativeHelper::reportScreenChange("Extras");
    setKeyboardEnabled(true);
    return true;
}

void ExtrasScene::addTouchListenerForButton(eng::ui::Widget* b, std::string link) {
    // The link is captured by value because the parameter is gone by the time of the tap. The
    // rating address is fetched at each tap, not when the page is built.
    onEnded(b, [this, b, link] {
        pressFeedback(b);
        if (link == kRateMarker)
            eng::openURL(NativeHelper::getRateLink());
        else
            openUrl(link);
    });
}

void ExtrasScene::openUrl(const std::string& link) {
    eng::log("opening url: %s", link.c_str());
    eng::openURL(link);
}

void ExtrasScene::onBackPressed() {
    pressFeedback(btnBack);
    if (eng::Scene* xylo = makeSceneNamed("Xylo"))
        eng::Director::getInstance()->replaceScene(eng::TransitionSlideInB::create(0.5f, xylo));
}

void ExtrasScene::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) onBackPressed();
}
