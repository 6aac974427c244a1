#pragma once
// The grown-ups' page: the maker's video channel, social pages and web site, a support e-mail
// and the rating page. Back leads to the xylophone.
#include "engine/scene/Scene.h"

#include <string>

namespace eng::ui {
class Widget;
}

extern std::string youtubeUrl;
extern std::string twitterUrl;
extern std::string facebookUrl;
extern std::string websiteUrl;

class ExtrasScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    bool init() override;
    void onKeyReleased(eng::KeyCode code, eng::Event* event) override;

    void addTouchListenerForButton(eng::ui::Widget* button, std::string link);
    void openUrl(const std::string& link);
    void onBackPressed();

    static std::string emailSubject();
    static std::string emailBody(const std::string& version);

private:
    eng::ui::Widget* button(const std::string& name);

    eng::Node* root = nullptr;
    eng::ui::Widget* btnBack = nullptr;
    eng::ui::Widget* btnYoutube = nullptr;
    eng::ui::Widget* btnTwitter = nullptr;
    eng::ui::Widget* btnFacebook = nullptr;
    eng::ui::Widget* btnEmail = nullptr;
    eng::ui::Widget* btnRate = nullptr;
    eng::ui::Widget* btnWebsite = nullptr;
};
