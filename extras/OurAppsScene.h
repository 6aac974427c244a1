#pragma once
// The maker's other apps, grouped under six headings in a vertical scroll view; a tapped app's
// store link goes to the host. Back leads home.
#include "engine/scene/Scene.h"
#include "extras/AppItem.h"

#include <string>
#include <vector>

namespace eng::ui {
class ScrollView;
}

class OurAppsScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    static const std::vector<std::string>& categories();
    bool init() override;
    ~OurAppsScene() override;
    void onKeyReleased(eng::KeyCode code, eng::Event* event) override;
    void onBackPressed();

    eng::ui::ScrollView* getScroll() const { return scroll; }
    eng::Node* getContent() const { return content; }
    eng::Node* getEmptyState() const { return emptyState; }

private:
    eng::Node* root = nullptr;
    eng::Node* background = nullptr;
    eng::ui::ScrollView* scroll = nullptr;
    AppItemList* apps = nullptr;
    std::vector<AppItemList*> byCategory;
    eng::Node* content = nullptr;
    eng::Node* emptyState = nullptr;
};
