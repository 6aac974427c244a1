#include "app/AppShell.h"
#include "engine/actions/Action.h"
#include "engine/base/BackgroundWork.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/image/Image.h"
#include "engine/io/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/HttpValidators.h"
#include "engine/platform/ScriptHooks.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "extras/PromotedAppsFiles.h"
#include "extras/PromotedAppsIcons.h"
#include "extras/PromotionSettings.h"
#include "host/NativeHelper.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

// Set by CMake from its cache variables of the same names.
#ifndef MT_PROMOTION_BASE_URL
#define MT_PROMOTION_BASE_URL ""
#endif
#ifndef MT_PROMOTION_VIDEO_LINK
#define MT_PROMOTION_VIDEO_LINK ""
#endif
#ifndef MT_EXTRAS_PAGE_LINK
#define MT_EXTRAS_PAGE_LINK ""
#endif

std::string promotionBaseUrl = MT_PROMOTION_BASE_URL;
std::string promotionVideoLink = MT_PROMOTION_VIDEO_LINK;
std::string extrasPageLink = MT_EXTRAS_PAGE_LINK;

namespace {
constexpr const char* kCatalogueFile = "apps.plist";
constexpr long kHttpOk = 200;

std::string catalogueUrl() {
    return promotionBaseUrl + "apps_android.plist";
}

std::string textOf(const eng::ValueMap& entry, const char* key) {
    auto it = entry.find(key);
    return it == entry.end() ? std::string() : it->second.asString();
}
} // namespace

namespace {
bool isWebAddress(const std::string& link) {
    std::string head = link.substr(0, 8);
    for (char& c : head)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return (head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0) && eng::isOpenableUrl(link);
}
} // namespace

void applyPromotionSettings() {
    for (auto [name, value] : {std::pair{"promotionBaseUrl", &promotionBaseUrl},
                               std::pair{"promotionVideoLink", &promotionVideoLink},
                               std::pair{"extrasPageLink", &extrasPageLink}}) {
        std::string set = NativeHelper::getPromotionSetting(name);
        if (set.empty()) continue;
        if (isWebAddress(set))
            *value = set;
        else
            eng::log("promotion: %s is not an http or https address; the built-in one stays", name);
    }
}

void installPromotionScriptCommand() {
    eng::ScriptHooks::registerCommand("settle", [](const std::vector<std::string>& args) {
        double seconds = 10;
        if (!args.empty()) seconds = std::clamp(std::atof(args[0].c_str()), 0.0, 60.0);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        auto* client = eng::network::HttpClient::getInstance();
        auto& queue = eng::MainThreadQueue::instance();
        while (client->pendingCount() + eng::BackgroundWork::pendingCount() + queue.pendingCount() > 0 &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            queue.runPending();
        }
    });
}

void AppShell::downloadOurApps() {
    ++downloadsStarted_;
    auto* request = eng::network::HttpRequest::create();
    request->setUrl(catalogueUrl());
    request->setRequestType(eng::network::HttpRequest::Type::GET);
    // Every launch of every copy asks: with the stored validators an unchanged catalogue is a
    // 304 without a body, and the cached copy is loaded.
    const std::string path = eng::FileUtils::getInstance().getWritablePath() + kCatalogueFile;
    request->setHeaders(eng::network::HttpValidators::loadFor(path, catalogueUrl()).conditionalHeaders());
    request->setResponseCallback(
        [this](eng::network::HttpClient* c, eng::network::HttpResponse* r) { ourAppsDownloaded(c, r); });
    eng::network::HttpClient::getInstance()->send(request);
}

void AppShell::ourAppsDownloaded(eng::network::HttpClient*, eng::network::HttpResponse* response) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::string path = files.getWritablePath() + kCatalogueFile;
    if (response && response->getResponseCode() == kHttpOk) {
        std::string body = response->getResponseDataString();
        if (!promotion::isCatalogue(body)) {
            // An error page, a truncated or binary body: the last good copy stays and is loaded.
            eng::log("catalogue: the download is not a property list of apps; keeping the cached copy");
        } else if (!files.writeStringToFile(body, path)) {
            // Written to a temporary file and renamed, so a failed write keeps the last good copy.
            return;
        } else {
            eng::network::HttpValidators::fromResponse(*response).saveFor(path, catalogueUrl());
        }
    }
    if (files.isFileExist(path)) loadOurApps();
}

void AppShell::loadOurApps() {
    promotedApps->clear(); // the records stay alive: screens may still point at them
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::string error;
    eng::ValueVector entries = files.getValueVectorFromFile(files.getWritablePath() + kCatalogueFile, &error);
    if (!error.empty()) eng::log("catalogue: %s", error.c_str());
    size_t taken = 0;
    for (const eng::Value& v : entries) {
        if (!v.isMap()) continue; // not an app record: holds no entry
        if (taken++ == promotion::kMaxCatalogueEntries) {
            eng::log("catalogue: only the first %zu entries are shown", promotion::kMaxCatalogueEntries);
            break;
        }
        const eng::ValueMap& e = v.asValueMap();
        promotedApps->push_back(AppItem::createAppItem(
            textOf(e, "AppID"), promotionBaseUrl + textOf(e, "AppLinkToIcon"), textOf(e, "AppLinkiTunes"),
            textOf(e, "AppName"), textOf(e, "AppCategory"), textOf(e, "AppBundleId")));
    }
    promotedApps->push_back(AppItem::createAppItem("000000000", promotionBaseUrl + "extras.png",
                                                   extrasPageLink, "Extras", "Extras", "Extras"));
    promotedApps->push_back(AppItem::createAppItem("000000001", promotionBaseUrl + "youtube.png",
                                                   promotionVideoLink, "YouTube", "Extras", "YouTube"));
}

namespace {

// Main thread: the icon file, if there is one by now and it is an icon within the limits (a file
// cached by an older version may not be), goes on the button, fitted into the template's
// rectangle whatever its size.
void showIcon(const std::string& path, eng::ui::Button* button, eng::FiniteTimeAction* action) {
    if (!eng::FileUtils::getInstance().isFileExist(path)) return;
    if (std::string why = promotion::cachedIconRefusal(path); !why.empty()) {
        eng::log("icon %s: %s; not shown", path.c_str(), why.c_str());
        return;
    }
    // A new download may have replaced the file: drop any older texture of that path.
    eng::TextureCache::instance().removeTextureForKey(path);
    button->setVisible(true);
    button->setImagesFitted(true);
    button->loadTextures(path, path, path, eng::ui::TextureResType::LOCAL);
    if (action) button->runAction(action);
}

} // namespace

void AppShell::downloadAndLoadButton(std::string url, std::string path, eng::ui::Button* button,
                                     eng::FiniteTimeAction* action) {
    if (!button) return;
    // Held by the completion itself, so a fetch that is dropped unanswered lets go of them too.
    eng::RefPtr<eng::ui::Button> held(button);
    eng::RefPtr<eng::FiniteTimeAction> heldAction(action);
    auto* request = eng::network::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(eng::network::HttpRequest::Type::GET);
    request->setMaxBodyBytes(promotion::kMaxIconBytes);
    // A cached file that is no usable icon is fetched whole again, not confirmed by a 304.
    const auto cached = eng::network::HttpValidators::loadFor(path, url);
    if (!cached.empty() && promotion::cachedIconRefusal(path).empty())
        request->setHeaders(cached.conditionalHeaders());
    request->setResponseCallback(
        [path, url, held, heldAction](eng::network::HttpClient*, eng::network::HttpResponse* response) {
            if (!response || response->getResponseCode() != kHttpOk) {
                showIcon(path, held.get(), heldAction.get());
                return;
            }
            // Decoding and saving take a while for a large picture: off the main thread, on plain
            // bytes; the button waits on this thread for the follow-up.
            std::vector<char> body = response->getResponseData();
            eng::network::HttpValidators validators = eng::network::HttpValidators::fromResponse(*response);
            eng::BackgroundWork::post(
                [path, url, body = std::move(body), validators] {
                    std::string_view bytes(body.data(), body.size());
                    if (std::string why = promotion::iconRefusal(bytes); !why.empty()) {
                        eng::log("icon %s: %s", path.c_str(), why.c_str());
                        return;
                    }
                    eng::Image image;
                    // The decoder is given the icon's limit too: it refuses what the frame it
                    // really decodes says, whatever the header check above read.
                    if (!image.initWithImageData(body.data(), body.size(), eng::Checksums::Verify,
                                                 promotion::kMaxIconSide))
                        eng::log("icon %s: %s", path.c_str(), image.getError().c_str());
                    else if (image.saveToFile(path))
                        validators.saveFor(path, url);
                },
                [path, held, heldAction] { showIcon(path, held.get(), heldAction.get()); });
        });
    eng::network::HttpClient::getInstance()->send(request);
}
