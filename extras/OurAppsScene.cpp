#include "extras/OurAppsScene.h"

#include "app/AppShell.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Transition.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "extras/PromotedAppsFiles.h"
#include "helpers/ContentLookup.h"
#include "helpers/NodeHelpers.h"
#include "helpers/ScreenRegistry.h"
#include "helpers/ScreenScene.h"
#include "host/NativeHelper.h"

#include <cmath>

namespace {
// Sets the cell pitch, the row count and the wrapping, which must agree.
constexpr int kColumns = 5;

eng::Node* need(eng::Node* tree, const std::string& name) {
    return requireNode<eng::Node>(tree, name);
}

eng::Node* loadTemplate(const std::string& file) {
    eng::Node* n = eng::SceneReader::createNodeWithFile(file);
    // Gives back an empty node instead of null when the file cannot be loaded.
    return n ? n : eng::Node::create();
}

// Text nodes of the templates are labels or text widgets; both show the given string.
void setText(eng::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<eng::Label*>(node))
        label->setString(text);
    else if (auto* t = dynamic_cast<eng::ui::Text*>(node))
        t->setString(text);
}
} // namespace

eng::Scene* OurAppsScene::createScene() {
    return makeScreenScene<OurAppsScene>(AppShell::currentFitScale());
}

const std::vector<std::string>& OurAppsScene::categories() {
    // The order is that of the shelves and also the index into byCategory. Records must match a
    // name exactly, case included, or they are not shown; "Extras" is also the category of the two
    // entries that loadOurApps appends.
    static const std::vector<std::string> c = {"New",         "For Toddlers", "For Preschoolers",
                                               "Fun for all", "Get creative", "Extras"};
    return c;
}

OurAppsScene::~OurAppsScene() {
    for (AppItemList* list : byCategory)
        delete list; // the records belong to the catalogue
}

bool OurAppsScene::init() {
    if (!eng::Layer::init()) return false;
    AppShell* app = AppShell::getInstance();
    float hm = app ? app->horizontalMargin : 0, vm = app ? app->verticalMargin : 0;

    root = loadTemplate("OurAppsScene.csb");
    addChild(root);
    background = need(root, "background");
    translateNode(need(root, "bar"), {0, vm});
    eng::Node* exit = need(root, "btnExit");
    exit->setAnchorPoint({0.5f, 0.5f});
    translateNode(exit, {hm, vm});
    if (auto* b = dynamic_cast<eng::ui::Widget*>(exit)) {
        b->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) onBackPressed();
        });
    }
    scroll = requireNode<eng::ui::ScrollView>(root, "appsScroll");
    translateNode(scroll, {-hm, -vm});
    eng::Size viewSize = scroll->getContentSize();
    scroll->setContentSize({viewSize.width + 2 * hm, viewSize.height + 2 * vm});

    apps = app ? app->promotedApps : nullptr;
    content = eng::Node::create();

    eng::Size cat = need(loadTemplate("AppCategoryNode.csb"), "bar")->getContentSize();
    eng::Size cell = need(loadTemplate("AppItemNode.csb"), "bookmark")->getContentSize();
    float width = cat.width - 176 + 2 * hm;
    float pitch = width / kColumns;
    // Centres a cell in its column: with a pitch of 200 and a cell 160 wide the inset is 20, and
    // column 2 starts at 88 + 20 + 400 = 508.
    float inset = (pitch - cell.width) / 2;

    float total = 0;
    for (const std::string& name : categories()) {
        auto* list = new AppItemList();
        if (apps)
            for (AppItem* a : *apps)
                if (a->category == name) list->push_back(a);
        // Pushed even when empty or without a catalogue, so that byCategory[c] exists for every
        // category in the loop below.
        byCategory.push_back(list);
        // The float division matters: 7 apps give 1.4, rounded up to 2 rows, where integer
        // division would give 1.
        if (!list->empty()) total += cat.height + cell.height * std::ceil(float(list->size()) / kColumns);
    }

    // y runs downwards from here. With vm 0, a heading 100 high, cells 150 high and 7 apps, total
    // is 400 and y starts at 360. The heading sits at 360, the rows at 160 and 10, and y ends at
    // -40, exactly total lower.
    float y = total + vm - 40;
    for (size_t c = 0; c < categories().size(); ++c) {
        const AppItemList& list = *byCategory[c];
        if (list.empty()) continue;
        eng::Node* heading = loadTemplate("AppCategoryNode.csb");
        eng::Node* bar = need(heading, "bar");
        eng::Node* title = need(heading, "txtTitle");
        bar->setAnchorPoint({0.5f, 0.5f});
        title->setAnchorPoint({0.5f, 0.5f});
        setText(title, categories()[c]);
        heading->setPosition(width / 2, y);
        content->addChild(heading);
        float h = bar->getContentSize().height;
        y -= h;
        for (size_t i = 0; i < list.size(); ++i) {
            int column = int(i % kColumns);
            // Steps down only when a new row starts; the last row's height is taken off after the
            // loop, so a full row of 5 is not counted twice.
            if (i > 0 && column == 0) y -= cell.height;
            AppItem* item = list[i];
            eng::Node* node = loadTemplate("AppItemNode.csb");
            eng::Node* itemTitle = need(node, "txtTitle");
            itemTitle->setAnchorPoint({0.5f, 0.5f});
            setText(itemTitle, item->name);
            if (auto* button = dynamic_cast<eng::ui::Button*>(node->findDescendant("btnApp"))) {
                // Copied so that the callback does not depend on the record.
                std::string link = item->storeLink;
                button->addTouchEventListener([link](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                    if (type == eng::ui::Widget::TouchEventType::ENDED) NativeHelper::openAppUrl(link);
                });
                // Stays hidden until an icon file exists, freshly downloaded or cached from
                // before; with neither, only the title shows.
                button->setVisible(false);
                button->setAnchorPoint({0.5f, 0.5f});
                AppShell::downloadAndLoadButton(item->iconLink, promotion::iconCachePath(item->appId), button,
                                                nullptr);
            } else {
                eng::log("our apps: no button named btnApp");
            }
            node->setPosition(88 + inset + float(column) * pitch, y - h);
            content->addChild(node);
        }
        y -= cell.height;
    }
    scroll->setInnerContainerSize({width, total + vm});
    scroll->addChild(content);
    // Without a catalogue (first run offline, or a store without one) a picture and a sentence
    // for grown-ups stand in for the empty shelf; once any app is listed they stay hidden.
    emptyState = root->getChildByName("emptyState");
    // The exact comparison holds because total starts at 0 and grows only for a category with
    // apps. The node is optional in the scene file.
    if (emptyState) emptyState->setVisible(total == 0);

    NativeHelper::reportScreenChange("OurApps");
    NativeHelper::hideBanner();
    setKeyboardEnabled(true);
    return true;
}

void OurAppsScene::onBackPressed() {
    // If no home scene can be made, this one stays on screen.
    if (eng::Scene* home = makeHomeScene())
        eng::Director::getInstance()->replaceScene(eng::TransitionSlideInB::create(0.5f, home));
}

void OurAppsScene::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::KEY_BACK) onBackPressed();
}
