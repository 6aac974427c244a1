// The promoted-apps catalogue and the icon buttons against a real HTTP server on 127.0.0.1: what
// the list holds after a download, what the cached file does when the network or the disk fails,
// and when an icon button shows.
#include "support/ToyFixture.h"

#include "engine/actions/Action.h"
#include "engine/base/BackgroundWork.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/image/Image.h"
#include "engine/net/HttpValidators.h"
#include "engine/ui/Button.h"
#include "extras/OurAppsScene.h"
#include "extras/PromotedAppsFiles.h"
#include "extras/PromotedAppsIcons.h"
#include "extras/PromotionSettings.h"
#include "navigation/PlayScene.h"
#include "support/TempDir.h"

#include <httplib.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

using namespace eng;
using namespace toytest;

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeWhole(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// One catalogue element: key followed by the value's XML (so numbers and booleans can be served).
using Entry = std::vector<std::pair<std::string, std::string>>;

std::string str(const std::string& s) {
    return "<string>" + s + "</string>";
}

Entry fullEntry(const std::string& id) {
    return {{"AppLinkToIcon", str("icons/" + id + ".png")},
            {"AppID", str(id)},
            {"AppLinkiTunes", str("market://details?id=com.maker." + id)},
            {"AppName", str("Name " + id)},
            {"AppCategory", str("New")},
            {"AppBundleId", str("com.maker." + id)}};
}

std::string plistOf(const std::string& root) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + root + "\n</plist>\n";
}

std::string catalogue(const std::vector<Entry>& entries) {
    std::string xml = "<array>";
    for (const Entry& e : entries) {
        xml += "<dict>";
        for (const auto& [key, value] : e)
            xml += "<key>" + key + "</key>" + value;
        xml += "</dict>";
    }
    return plistOf(xml + "</array>");
}

struct Record {
    std::string appId, iconLink, storeLink, name, category, bundleId;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Record& r) {
    return o << "{" << r.appId << ", " << r.iconLink << ", " << r.storeLink << ", " << r.name << ", "
             << r.category << ", " << r.bundleId << "}";
}

class CatalogueTest : public ToyTest {
protected:
    void SetUp() override {
        ToyTest::SetUp();
        savedBase_ = promotionBaseUrl;
        server_.Get(R"(/apps/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = served_.find(req.matches[1]);
            if (it == served_.end()) {
                res.status = 404;
                res.set_content("not here", "text/plain");
                return;
            }
            if (dated_.count(it->first)) {
                // Answers by date alone, as many servers do: anything asked "since" is unchanged.
                res.set_header("Last-Modified", "Thu, 01 Jan 2026 00:00:00 GMT");
                if (req.has_header("If-Modified-Since")) {
                    ++conditional_[it->first];
                    res.status = 304;
                    return;
                }
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        online();
    }

    void TearDown() override {
        ToyTest::TearDown();
        // Closes the client's kept-alive connections, which would hold the server's stop back.
        network::HttpClient::destroyInstance();
        server_.stop();
        thread_.join();
        promotionBaseUrl = savedBase_;
        takeRecords();
        for (AppItem* r : records_)
            delete r;
    }

    void online() { promotionBaseUrl = "http://127.0.0.1:" + std::to_string(port_) + "/apps/"; }
    // Nothing listens on port 1: the connection is refused at once.
    void offline() { promotionBaseUrl = "http://127.0.0.1:1/apps/"; }

    void serve(const std::string& path, const std::string& body, int status = 200) {
        std::lock_guard<std::mutex> lock(mutex_);
        served_[path] = {status, body};
    }
    // Served with a Last-Modified date, and 304 to every request that asks "modified since".
    void serveDated(const std::string& path, const std::string& body) {
        serve(path, body);
        std::lock_guard<std::mutex> lock(mutex_);
        dated_.insert(path);
    }
    int conditionalRequests(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return conditional_[path];
    }

    // Downloads the catalogue the way start-up does and lets its completion run.
    std::vector<Record> download() {
        takeRecords();
        app().downloadOurApps();
        waitForDownloads();
        takeRecords();
        std::vector<Record> out;
        for (AppItem* a : *app().promotedApps)
            out.push_back({a->appId, a->iconLink, a->storeLink, a->name, a->category, a->bundleId});
        return out;
    }

    std::string cachePath() const { return writableDir() + "apps.plist"; }
    std::string base() const { return promotionBaseUrl; }

    std::vector<Record> fixedEntries() const {
        return {{"000000000", base() + "extras.png", extrasPageLink, "Extras", "Extras", "Extras"},
                {"000000001", base() + "youtube.png", promotionVideoLink, "YouTube", "Extras", "YouTube"}};
    }

    std::vector<Record> withFixed(std::vector<Record> entries) const {
        for (const Record& r : fixedEntries())
            entries.push_back(r);
        return entries;
    }

    Record recordOf(const std::string& id) const {
        return {id,
                base() + "icons/" + id + ".png",
                "market://details?id=com.maker." + id,
                "Name " + id,
                "New",
                "com.maker." + id};
    }

private:
    // The program never frees catalogue records; the test collects them to free them at the end.
    void takeRecords() {
        for (AppItem* a : *app().promotedApps)
            if (seen_.insert(a).second) records_.push_back(a);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> served_;
    std::set<std::string> dated_;
    std::map<std::string, int> conditional_;
    std::string savedBase_;
    std::set<AppItem*> seen_;
    std::vector<AppItem*> records_;
};

TEST_F(CatalogueTest, AnEmptyCatalogueGivesExactlyTheTwoFixedEntriesExtrasFirst) {
    serve("apps_android.plist", catalogue({}));
    const int started = app().catalogueDownloadsStarted();
    EXPECT_EQ(download(), fixedEntries());
    EXPECT_EQ(app().catalogueDownloadsStarted(), started + 1);
}

TEST_F(CatalogueTest, EntriesComeInFileOrderThenExtrasThenYouTube) {
    serve("apps_android.plist", catalogue({fullEntry("300"), fullEntry("100"), fullEntry("200")}));
    EXPECT_EQ(download(), withFixed({recordOf("300"), recordOf("100"), recordOf("200")}));
    EXPECT_EQ(readWhole(cachePath()), catalogue({fullEntry("300"), fullEntry("100"), fullEntry("200")}));
}

TEST_F(CatalogueTest, OfflineOnTheFirstRunLeavesTheListEmptyAndWritesNoFile) {
    offline();
    EXPECT_TRUE(download().empty());
    EXPECT_FALSE(std::filesystem::exists(cachePath()));
}

TEST_F(CatalogueTest, AFailedDownloadLoadsTheCopyOfTheLastGoodOne) {
    struct Case {
        const char* name;
        bool reachable;
        int status;
    } cases[] = {{"offline", false, 0}, {"not found", true, 404}, {"server error", true, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online();
        const std::string good = catalogue({fullEntry("401"), fullEntry("402")});
        serve("apps_android.plist", good);
        ASSERT_EQ(download().size(), 4u);
        app().promotedApps->clear(); // a new run of the program
        serve("apps_android.plist", catalogue({fullEntry("999")}), c.status ? c.status : 200);
        if (!c.reachable) offline();
        EXPECT_EQ(download(), withFixed({recordOf("401"), recordOf("402")}));
        EXPECT_EQ(readWhole(cachePath()), good) << "the cached copy is untouched";
    }
}

TEST_F(CatalogueTest, AFailedWriteKeepsTheCachedFileAndLoadsNothing) {
    const std::string old = catalogue({fullEntry("501")});
    writeWhole(cachePath(), old);
    serve("apps_android.plist", catalogue({fullEntry("502"), fullEntry("503"), fullEntry("504")}));
    // As root a read-only directory does not stop a write; a file-size limit does, for anyone.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::vector<Record> loaded = download();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_TRUE(loaded.empty()) << "not even the older copy is loaded";
    EXPECT_EQ(readWhole(cachePath()), old);
    for (const auto& f : std::filesystem::directory_iterator(writableDir()))
        EXPECT_EQ(f.path().filename(), "apps.plist") << "no temporary file is left behind";
}

TEST_F(CatalogueTest, ValuesAreTakenAsTextAndMissingKeysAreEmpty) {
    Entry typed = {{"AppID", "<integer>42</integer>"},
                   {"AppName", "<true/>"},
                   {"AppCategory", "<false/>"},
                   {"AppLinkToIcon", str("i.png")},
                   {"Unknown", str("ignored")}};
    Entry sparse = {{"AppName", str("Only a name")}};
    Entry caseOnly = fullEntry("601");
    caseOnly[4] = {"AppCategory", str("new")};
    serve("apps_android.plist", catalogue({typed, sparse, caseOnly}));
    Record caseOnlyRecord = recordOf("601");
    caseOnlyRecord.category = "new";
    EXPECT_EQ(download(), withFixed({{"42", base() + "i.png", "", "true", "false", ""},
                                     {"", base(), "", "Only a name", "", ""},
                                     caseOnlyRecord}));
}

TEST_F(CatalogueTest, ACategoryDifferingOnlyInCaseIsNotNew) {
    Entry lower = fullEntry("701");
    lower[4] = {"AppCategory", str("new")};
    Entry upper = fullEntry("702");
    upper[4] = {"AppCategory", str("NEW")};
    serve("apps_android.plist", catalogue({lower, upper, fullEntry("703")}));
    ASSERT_EQ(download().size(), 5u);
    run(OurAppsScene::createScene());
    OurAppsScene* shelf = screen<OurAppsScene>();
    ASSERT_NE(shelf, nullptr);
    std::vector<std::string> headings;
    int items = 0;
    for (Node* n : shelf->getContent()->getChildren()) {
        if (n->findDescendant("btnApp"))
            ++items;
        else if (n->findDescendant("bar"))
            headings.push_back("h");
    }
    EXPECT_EQ(headings.size(), 2u) << "New (one app) and Extras";
    EXPECT_EQ(items, 3) << "703 and the two fixed entries";
}

TEST_F(CatalogueTest, ACachedFileWhoseRootIsNotAnArrayOrElementsThatAreNotDictionariesHoldNoEntries) {
    offline(); // only the cached file speaks
    struct Case {
        const char* name;
        std::string file;
        std::vector<Record> expected;
    } cases[] = {
        {"dictionary root", plistOf("<dict><key>AppID</key><string>1</string></dict>"), fixedEntries()},
        {"string root", plistOf("<string>apps</string>"), fixedEntries()},
        {"not a property list", "<html>maintenance</html>", fixedEntries()},
        {"mixed elements",
         plistOf("<array><string>x</string><integer>3</integer><array/><dict><key>AppID</key><string>801"
                 "</string></dict></array>"),
         withFixed({{"801", base(), "", "", "", ""}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWhole(cachePath(), c.file);
        EXPECT_EQ(download(), c.expected);
    }
}

TEST_F(CatalogueTest, ADownloadThatIsNotACatalogueKeepsAndLoadsTheLastGoodCopy) {
    const std::string good = catalogue({fullEntry("811"), fullEntry("812")});
    const std::string pngBytes = readWhole(MT_BINARY_DIR "/resources/res/note00.png");
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"an error page", "<html>maintenance</html>"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"binary", std::string("\0\x01\xff\xfe plist", 10)},
        {"an image", pngBytes},
        {"a dictionary root", plistOf("<dict><key>AppID</key><string>1</string></dict>")},
        {"a string root", plistOf("<string>apps</string>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve("apps_android.plist", good);
        ASSERT_EQ(download().size(), 4u);
        app().promotedApps->clear(); // a new run of the program
        serve("apps_android.plist", c.body);
        EXPECT_EQ(download(), withFixed({recordOf("811"), recordOf("812")}));
        EXPECT_EQ(readWhole(cachePath()), good) << "the last good copy is not replaced";
    }
}

TEST_F(CatalogueTest, OnlyTheFirstEntriesUpToTheCapAreLoaded) {
    std::vector<Entry> many;
    for (size_t i = 0; i < promotion::kMaxCatalogueEntries + 50; ++i)
        many.push_back(fullEntry(std::to_string(10000 + i)));
    serve("apps_android.plist", catalogue(many));
    std::vector<Record> loaded = download();
    ASSERT_EQ(loaded.size(), promotion::kMaxCatalogueEntries + 2);
    EXPECT_EQ(loaded[promotion::kMaxCatalogueEntries - 1],
              recordOf(std::to_string(10000 + promotion::kMaxCatalogueEntries - 1)));
    EXPECT_EQ(loaded[promotion::kMaxCatalogueEntries].appId, "000000000") << "the fixed entries still follow";
}

TEST(IconFileNameTest, PlainIdsKeepTheirNameAndEveryOtherIdStaysInsideTheFolder) {
    const std::string longPlain(promotion::kMaxPlainIdLength, 'a');
    struct Case {
        std::string appId;
        std::string expected; // "" where only the safety rules are checked
    } cases[] = {
        {"284882215", "284882215.png"},
        {"org.maker-app_2", "org.maker-app_2.png"},
        {".hidden", ".hidden.png"},
        {longPlain, longPlain + ".png"},
        {".", "%-..png"},
        {"..", "%-...png"},
        {"", "%-.png"},
        {"../../../../evil/pwned", "%-..%2F..%2F..%2F..%2Fevil%2Fpwned.png"},
        {"a/../../b", "%-a%2F..%2F..%2Fb.png"},
        {"/etc/passwd", ""},
        {"a\\..\\b", ""},
        {"name with space", "%-name%20with%20space.png"},
        {std::string("nul\0byte", 8), "%-nul%00byte.png"},
        {longPlain + "a", ""},
        {std::string(300, '/'), ""},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        const std::string name = promotion::iconFileName(c.appId);
        if (!c.expected.empty()) {
            EXPECT_EQ(name, c.expected);
        }
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        EXPECT_LE(name.size(), promotion::kMaxPlainIdLength + 4);
        EXPECT_EQ(name, promotion::iconFileName(c.appId)) << "one id, one file";
        EXPECT_TRUE(names.insert(name).second) << "two ids never share a file";
    }
}

TEST_F(CatalogueTest, HostileAppIdsWriteIconsOnlyInsideTheWritableFolderAndTheSameIdSharesOneFile) {
    // The writable folder sits deep inside a scratch folder, so an escape lands where it is seen.
    testsupport::TempDir outer("mt-escape");
    const std::string writable = outer.path() + "a/b/c/d/w/";
    std::filesystem::create_directories(writable);
    // Folders an escaping path would need, so an escape would succeed rather than fail by luck.
    std::filesystem::create_directories(outer.path() + "evil");
    std::filesystem::create_directories(writable + "a");
    FileUtils::getInstance().setWritablePath(writable);
    const std::vector<std::string> ids = {
        "../../../../evil/pwned", "a/../../b", "..", ".", "", "/tmp/x", "plain-1", "plain-1",
        std::string(400, '.')};
    std::vector<Entry> entries;
    for (size_t i = 0; i < ids.size(); ++i) {
        Entry e = fullEntry(std::to_string(900 + i));
        e[1] = {"AppID", str(ids[i])};
        e[0] = {"AppLinkToIcon", str("icon.png")};
        entries.push_back(e);
    }
    serve("apps_android.plist", catalogue(entries));
    serve("icon.png", readWhole(MT_BINARY_DIR "/resources/res/note00.png"));
    ASSERT_EQ(download().size(), ids.size() + 2);
    run(PlayScene::createScene()); // features the first "New" entry: the traversal id
    frames(2);
    waitForDownloads();
    run(OurAppsScene::createScene());
    waitForDownloads();
    frames(2);

    std::set<std::string> expected = {"apps.plist"};
    for (const std::string& id : ids)
        expected.insert(promotion::iconFileName(id));
    std::set<std::string> found;
    for (const auto& f : std::filesystem::recursive_directory_iterator(outer.path())) {
        if (f.is_directory()) continue;
        EXPECT_EQ(f.path().parent_path().string() + "/", writable) << f.path();
        found.insert(f.path().filename().string());
    }
    EXPECT_EQ(found, expected) << "one icon per distinct id, plain-1 shared by its two entries";
    EXPECT_TRUE(std::filesystem::exists(writable + "plain-1.png"));
    FileUtils::getInstance().setWritablePath(writableDir());
}

// The icon buttons.

class IconButtonTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        icon_ = readWhole(MT_BINARY_DIR "/resources/res/note00.png");
        other_ = readWhole(MT_BINARY_DIR "/resources/res/note10.png");
        ASSERT_FALSE(icon_.empty());
        ASSERT_NE(icon_, other_);
        serve("good.png", icon_);
        serve("broken.png", "<html>not an image</html>");
        run(Scene::create());
    }

    std::string icon_, other_;
};

TEST_F(IconButtonTest, TheButtonShowsOnlyOnceTheIconFileExistsAndTheActionRunsOnceRightAfter) {
    struct Case {
        const char* name;
        std::string path; // under the base address; "" for an unreachable server
        bool cachedBefore;
        bool shows;
        bool replacesCache;
    } cases[] = {
        {"fresh icon", "good.png", false, true, true},
        {"fresh icon over an older one", "good.png", true, true, true},
        {"not found, nothing cached", "gone.png", false, false, false},
        {"undecodable, nothing cached", "broken.png", false, false, false},
        {"unreachable, nothing cached", "", false, false, false},
        {"not found, older icon cached", "gone.png", true, true, false},
        {"undecodable, older icon cached", "broken.png", true, true, false},
        {"unreachable, older icon cached", "", true, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writableDir() + "icon" + std::to_string(n++) + ".png";
        if (c.cachedBefore) writeWhole(path, other_);
        online();
        if (c.path.empty()) offline();
        const std::string url = base() + c.path;

        auto* button = ui::Button::create();
        button->setVisible(false);
        runningScene()->addChild(button);
        int runs = 0;
        bool visibleWhenRun = false;
        std::string textureWhenRun;
        auto* action = CallFunc::create([&] {
            ++runs;
            visibleWhenRun = button->isVisible();
            SpriteFrame* f = button->getNormalFrame();
            textureWhenRun = f && f->getTexture() ? f->getTexture()->path() : "";
        });
        AppShell::downloadAndLoadButton(url, path, button, action);
        EXPECT_FALSE(button->isVisible()) << "nothing before the completion";
        waitForDownloads();
        frames(2);

        EXPECT_EQ(button->isVisible(), c.shows);
        EXPECT_EQ(std::filesystem::exists(path), c.shows);
        EXPECT_EQ(runs, c.shows ? 1 : 0);
        if (c.shows) {
            EXPECT_TRUE(visibleWhenRun);
            EXPECT_EQ(textureWhenRun, path) << "the icon is on the button when the action runs";
            for (SpriteFrame* f :
                 {button->getNormalFrame(), button->getPressedFrame(), button->getDisabledFrame()})
                EXPECT_TRUE(f && f->getTexture() && f->getTexture()->path() == path);
            Image shown;
            ASSERT_TRUE(shown.initWithImageFile(path));
            Image served;
            ASSERT_TRUE(served.initWithImageData(icon_.data(), icon_.size()));
            if (c.replacesCache) {
                EXPECT_EQ(shown.getWidth(), served.getWidth());
                EXPECT_EQ(shown.getHeight(), served.getHeight());
                EXPECT_NE(readWhole(path), other_);
            } else {
                EXPECT_EQ(readWhole(path), other_) << "the older icon stays as it was";
            }
        }
        button->removeFromParent();
    }
}

TEST_F(IconButtonTest, WithoutAnActionTheIconStillShows) {
    auto* button = ui::Button::create();
    button->setVisible(false);
    runningScene()->addChild(button);
    AppShell::downloadAndLoadButton(base() + "good.png", writableDir() + "x.png", button, nullptr);
    waitForDownloads();
    EXPECT_TRUE(button->isVisible());
}

TEST_F(IconButtonTest, ADroppedFetchLetsGoOfTheButtonAndTheAction) {
    RefPtr<ui::Button> button(ui::Button::create());
    RefPtr<FiniteTimeAction> action(CallFunc::create([] {}));
    frames(1); // the autorelease pool lets go of its share
    const unsigned buttonRefs = button->getReferenceCount(), actionRefs = action->getReferenceCount();
    AppShell::downloadAndLoadButton(base() + "good.png", writableDir() + "y.png", button.get(), action.get());
    network::HttpClient::destroyInstance(); // its completion never runs
    frames(1);
    EXPECT_EQ(button->getReferenceCount(), buttonRefs);
    EXPECT_EQ(action->getReferenceCount(), actionRefs);
}

} // namespace

namespace {

std::string pngOfSize(const std::string& scratch, int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0x80);
    Image image;
    image.initWithRawData(w, h, pixels.data());
    const std::string path = scratch + "probe.png";
    image.saveToFile(path);
    return readWhole(path);
}

// The smallest JPEG header that names a frame size: SOI, an APP0 segment, then SOF0.
std::string jpegHeaderOfSize(int w, int h) {
    std::string b = "\xFF\xD8\xFF\xE0";
    b += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    b += char(h >> 8);
    b += char(h & 0xFF);
    b += char(w >> 8);
    b += char(w & 0xFF);
    b += std::string(12, '\x01');
    return b;
}

} // namespace

TEST_F(IconButtonTest, IconsOverTheSizeLimitsAreRefusedBeforeDecodingAndKeepTheOlderOne) {
    const int side = promotion::kMaxIconSide;
    struct Case {
        const char* name;
        std::string body;
        bool accepted;
    } cases[] = {
        {"the largest accepted", pngOfSize(writableDir(), side, side), true},
        {"one pixel too wide", pngOfSize(writableDir(), side + 1, 1), false},
        {"one pixel too tall", pngOfSize(writableDir(), 1, side + 1), false},
        {"2048 a side", pngOfSize(writableDir(), 2048, 2048), false},
        {"a JPEG header of 5000 x 5000", jpegHeaderOfSize(5000, 5000), false},
        // Taking the RST0 pair for a length found a 16 x 16 frame inside a comment.
        {"a JPEG hiding its 1100 x 8 frame behind RST markers",
         readWhole(MT_SOURCE_DIR "/tests/fixtures/images/jpeg-rst-hidden-frame.jpg"), false},
        {"a body over the byte cap", icon_ + std::string(promotion::kMaxIconBytes, '\0'), false},
        {"neither PNG nor JPEG", "GIF89a" + std::string(64, '\0'), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve("limit.png", c.body);
        const std::string path = writableDir() + "limit" + std::to_string(n++) + ".png";
        writeWhole(path, other_);
        auto* button = ui::Button::create();
        runningScene()->addChild(button);
        bool mainThread = false;
        const auto mainId = std::this_thread::get_id();
        AppShell::downloadAndLoadButton(base() + "limit.png", path, button, CallFunc::create([&] {
                                            mainThread = std::this_thread::get_id() == mainId;
                                        }));
        waitForDownloads();
        EXPECT_TRUE(button->isVisible()) << "the older icon shows either way";
        EXPECT_TRUE(mainThread) << "the completion runs on the main thread";
        EXPECT_EQ(readWhole(path) != other_, c.accepted);
        button->removeFromParent();
    }
    EXPECT_EQ(promotion::iconRefusal(jpegHeaderOfSize(64, 64)), "") << "the JPEG probe reads sizes";
}

TEST_F(IconButtonTest, DroppedBackgroundWorkLetsGoOfTheButton) {
    RefPtr<ui::Button> button(ui::Button::create());
    frames(1);
    const unsigned buttonRefs = button->getReferenceCount();
    AppShell::downloadAndLoadButton(base() + "good.png", writableDir() + "z.png", button.get(), nullptr);
    auto* client = network::HttpClient::getInstance();
    for (int i = 0; i < 2000 && client->pendingCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        MainThreadQueue::instance().runPending();
    }
    BackgroundWork::destroyInstance(); // the follow-up never runs
    frames(1);
    EXPECT_EQ(button->getReferenceCount(), buttonRefs);
}

namespace {

std::string withSof(const std::string& before, int w, int h) {
    std::string b = "\xFF\xD8" + before + std::string("\xFF\xC0\x00\x11\x08", 5);
    for (int v : {h, w}) {
        b += char(v >> 8);
        b += char(v & 0xFF);
    }
    return b + std::string(12, '\x01');
}

} // namespace

// JPEG markers as the standard has them: fill bytes, and markers without a length.
TEST(IconRefusalTest, JpegMarkersAreWalkedAsTheStandardLaysThemOut) {
    const std::string app0 = std::string("\xFF\xE0\x00\x04\x00\x00", 6);
    const struct {
        const char* name;
        std::string body;
        bool accepted;
    } cases[] = {
        {"a plain header", withSof(app0, 64, 64), true},
        {"fill bytes before markers", withSof("\xFF\xFF" + app0 + "\xFF\xFF", 64, 64), true},
        {"RST0, RST7 and TEM, which have no length", withSof("\xFF\xD0\xFF\xD7\xFF\x01" + app0, 64, 64),
         true},
        {"the same before a frame too large", withSof("\xFF\xD0\xFF\xD0" + app0, 1100, 8), false},
        {"a segment running past the end", "\xFF\xD8" + std::string("\xFF\xE0\x40\x00\x00\x00", 6), false},
        {"bytes that are no marker", withSof(std::string("\x12\x34", 2) + app0, 64, 64), false},
        {"image data before any frame", withSof(std::string("\xFF\xDA\x00\x02", 4), 64, 64), false},
        // Taking the RST0 pair for a length lands on a 16 x 16 frame inside the comment.
        {"a 16 x 16 frame in a comment behind RST markers, then the 1100 x 8 one",
         readWhole(MT_SOURCE_DIR "/tests/fixtures/images/jpeg-rst-hidden-frame.jpg"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(promotion::iconRefusal(c.body).empty(), c.accepted) << promotion::iconRefusal(c.body);
    }
}

// A file cached over the limit (an older version saved one) is not shown, and is fetched whole
// again rather than confirmed by a 304.
TEST_F(IconButtonTest, ACachedIconOverTheLimitIsNeitherShownNorRevalidated) {
    const std::string path = writableDir() + "big.png";
    serveDated("big.png", icon_);
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        writeWhole(path, pngOfSize(writableDir(), 2048, 2048));
        const network::HttpValidators dated{"", "Thu, 01 Jan 2026 00:00:00 GMT"};
        ASSERT_TRUE(dated.saveFor(path, base() + "big.png"));
        auto* button = ui::Button::create();
        button->setVisible(false);
        runningScene()->addChild(button);
        AppShell::downloadAndLoadButton(online ? base() + "big.png" : "http://127.0.0.1:1/big.png", path,
                                        button, nullptr);
        waitForDownloads();
        frames(1);
        EXPECT_EQ(button->isVisible(), online);
        Image cached;
        ASSERT_TRUE(cached.initWithImageFile(path));
        EXPECT_EQ(cached.getWidth(), online ? 64 : 2048);
        button->removeFromParent();
    }
    EXPECT_EQ(conditionalRequests("big.png"), 0);

    // Our own PNG of an accepted icon may be larger than the download was: only its header counts.
    std::vector<uint8_t> noise(size_t(promotion::kMaxIconSide) * promotion::kMaxIconSide * 4);
    uint32_t x = 12345;
    for (uint8_t& b : noise)
        b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    Image noisy;
    ASSERT_TRUE(noisy.initWithRawData(promotion::kMaxIconSide, promotion::kMaxIconSide, noise.data()));
    ASSERT_TRUE(noisy.saveToFile(path));
    ASSERT_GT(std::filesystem::file_size(path), promotion::kMaxIconBytes);
    auto* button = ui::Button::create();
    button->setVisible(false);
    runningScene()->addChild(button);
    AppShell::downloadAndLoadButton("http://127.0.0.1:1/big.png", path, button, nullptr);
    waitForDownloads();
    EXPECT_TRUE(button->isVisible());
    button->removeFromParent();
}

// Validators belong to the address they came from: an icon that moved to a new address, or
// another app's icon in the same file, is not asked "modified since" the old one's date.
TEST_F(IconButtonTest, ValidatorsAreSentOnlyToTheAddressTheyCameFrom) {
    const std::string path = writableDir() + "moved.png";
    serveDated("old.png", icon_);
    serveDated("new.png", other_);
    Image newIcon;
    ASSERT_TRUE(newIcon.initWithImageData(other_.data(), other_.size()));
    auto fetch = [&](const char* where) {
        auto* button = ui::Button::create();
        runningScene()->addChild(button);
        AppShell::downloadAndLoadButton(base() + where, path, button, nullptr);
        waitForDownloads();
        frames(1);
        button->removeFromParent();
        Image cached;
        EXPECT_TRUE(cached.initWithImageFile(path));
        return cached.getData() == newIcon.getData();
    };
    EXPECT_FALSE(fetch("old.png"));
    EXPECT_TRUE(fetch("new.png")) << "the new address's icon replaces the old one";
    EXPECT_EQ(conditionalRequests("new.png"), 0);
    EXPECT_TRUE(fetch("new.png"));
    EXPECT_EQ(conditionalRequests("new.png"), 1) << "its own validators are sent to it";
    EXPECT_EQ(conditionalRequests("old.png"), 0);
}
