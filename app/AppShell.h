#pragma once
// The application object: configures the engine at launch, fits the 960 x 640 design area to
// the screen, starts the catalogue download where the store flavour allows it, and shows the
// loading scene.
#include "engine/platform/Application.h"
#include "engine/render/GLView.h"
#include "extras/AppItem.h"

#include <string>

namespace eng {
class FiniteTimeAction;
namespace network {
class HttpClient;
class HttpResponse;
} // namespace network
namespace ui {
class Button;
}
} // namespace eng

class AppShell : public eng::Application {
public:
    AppShell();
    ~AppShell() override;
    static AppShell* getInstance();
    // The fitting scale every screen's layer takes; 1 before the application exists.
    static float currentFitScale() {
        AppShell* app = getInstance();
        return app ? app->fitScale : 1.0f;
    }

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The promoted-apps catalogue: download it, cache it as "apps.plist", load the list.
    void downloadOurApps();
    void ourAppsDownloaded(eng::network::HttpClient* client, eng::network::HttpResponse* response);
    void loadOurApps();
    // Fetches the icon, caches it at path, then shows the button with it and runs action on it.
    static void downloadAndLoadButton(std::string url, std::string path, eng::ui::Button* button,
                                      eng::FiniteTimeAction* action);
    // How often downloadOurApps was called; tests read it.
    int catalogueDownloadsStarted() const { return downloadsStarted_; }

    struct Fitting {
        float horizontalMargin = 0;
        float verticalMargin = 0;
        float fitScale = 1;
    };
    // The fitting arithmetic for a frame of w x h device units and the device scale factor.
    static Fitting computeFitting(float frameWidth, float frameHeight, float scaleFactor);
    static bool isStoreWithoutCatalogue(const std::string& flavour);

    float horizontalMargin = 0;
    float verticalMargin = 0;
    float fitScale = 1;
    AppItemList* promotedApps = nullptr;

private:
    int downloadsStarted_ = 0;
};
