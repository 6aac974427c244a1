// Loading many files at once: decodes side by side, caches filled by the caller in order, and
// the same pictures and frames as loading one file after the other.
#include "engine/image/Image.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/platform/ParallelLoader.h"
#include "engine/render/SpriteFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

TEST(ParallelLoaderTest, DecodesSideBySideAndCommitsOnTheCallerInOrder) {
    // Every decode waits until a second one runs beside it: the run only ends quickly when
    // decodes overlap (a lone thread would wait out each time-out).
    std::mutex m;
    std::condition_variable cv;
    int running = 0, maxRunning = 0;
    std::atomic<int> decoded{0};
    std::vector<int> commits;
    std::vector<std::thread::id> commitThreads;
    eng::ParallelLoader loader;
    for (int i = 0; i < 8; ++i) {
        loader.add({[&] {
                        std::unique_lock<std::mutex> lock(m);
                        maxRunning = std::max(maxRunning, ++running);
                        cv.notify_all();
                        cv.wait_for(lock, std::chrono::seconds(5), [&] { return maxRunning >= 2; });
                        --running;
                        ++decoded;
                    },
                    [&, i] {
                        EXPECT_EQ(decoded.load(), 8) << "every file is decoded before any is cached";
                        commits.push_back(i);
                        commitThreads.push_back(std::this_thread::get_id());
                    }});
    }
    loader.add({});                                         // nothing to do: skipped
    loader.add({nullptr, [&] { commits.push_back(100); }}); // cached already: commit only
    loader.run(4);
    EXPECT_GE(maxRunning, 2);
    EXPECT_EQ(commits, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 100}));
    for (std::thread::id t : commitThreads)
        EXPECT_EQ(t, std::this_thread::get_id());
}

TEST(ParallelLoaderTest, StartDecodesWhileTheCallerWorksAndFinishCommitsOnTheCallerInOrder) {
    // The decodes wait for the caller to say it is busy elsewhere: start() must have returned.
    std::atomic<bool> callerBusy{false};
    std::atomic<int> decoded{0};
    std::vector<int> commits;
    std::vector<std::thread::id> commitThreads;
    {
        eng::ParallelLoader loader;
        for (int i = 0; i < 6; ++i)
            loader.add({[&] {
                            for (int spin = 0; spin < 5000 && !callerBusy; ++spin)
                                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            ++decoded;
                        },
                        [&, i] {
                            commits.push_back(i);
                            commitThreads.push_back(std::this_thread::get_id());
                        }});
        loader.start(3);
        callerBusy = true;
        EXPECT_TRUE(commits.empty()) << "nothing is cached before finish()";
        loader.finish();
        EXPECT_EQ(decoded.load(), 6);
    }
    EXPECT_EQ(commits, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (std::thread::id t : commitThreads)
        EXPECT_EQ(t, std::this_thread::get_id());

    // A loader that goes before finish() waits for its decodes and caches nothing.
    commits.clear();
    {
        eng::ParallelLoader dropped;
        dropped.add({[&] { ++decoded; }, [&] { commits.push_back(7); }});
        dropped.start();
    }
    EXPECT_EQ(decoded.load(), 7);
    EXPECT_TRUE(commits.empty());
}

class SheetJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(std::string(MT_BINARY_DIR) + "/resources/");
        files.setSearchPaths({"res"});
        eng::installEngineServices();
        clearCaches();
    }
    void TearDown() override {
        clearCaches();
        eng::FileUtils::getInstance().setSearchPaths({});
    }
    static void clearCaches() {
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAll();
    }
    struct Loaded {
        eng::PixelBytes pixels;
        std::map<std::string, eng::Rect> frames;
    };
    static Loaded snapshot(const eng::ValueMap& frames) {
        Loaded out;
        for (const auto& [name, value] : frames) {
            eng::SpriteFrame* f = eng::SpriteFrameCache::instance().getSpriteFrameByName(name);
            if (!f) continue;
            out.frames[name] = f->getRect();
            out.pixels = f->getTexture()->pixels();
        }
        return out;
    }
};

TEST_F(SheetJobTest, ASheetLoadedAsAJobMatchesOneLoadedAtOnce) {
    const eng::ValueMap frames =
        eng::FileUtils::getInstance().getValueMapFromFile("sprites2.plist").at("frames").asValueMap();
    ASSERT_TRUE(eng::SpriteFrameCache::instance().addSpriteFramesWithFile("sprites2.plist"));
    Loaded once = snapshot(frames);
    ASSERT_EQ(once.frames.size(), frames.size());
    clearCaches();

    eng::ParallelLoader loader;
    loader.addAll(eng::SpriteFrameCache::instance().addSpriteFramesJobs("sprites2.plist"));
    loader.add(eng::TextureCache::instance().addImageJob("note31.png"));
    loader.addAll(eng::SpriteFrameCache::instance().addSpriteFramesJobs("no-such-sheet.plist"));
    loader.add(eng::TextureCache::instance().addImageJob("no-such-image.png"));
    loader.run();
    Loaded jobs = snapshot(frames);
    EXPECT_EQ(jobs.frames, once.frames);
    EXPECT_TRUE(jobs.pixels == once.pixels) << "the same premultiplied texture";
    eng::Texture2D* note = eng::TextureCache::instance().getTextureForKey("note31.png");
    ASSERT_NE(note, nullptr);
    eng::Image straight;
    ASSERT_TRUE(straight.initWithImageFile(eng::FileUtils::getInstance().fullPathForFilename("note31.png")));
    EXPECT_TRUE(note->pixels() == straight.premultipliedCopy());
    EXPECT_EQ(eng::TextureCache::instance().getTextureForKey("no-such-image.png"), nullptr);

    // Cached already: the job has nothing to decode, and the cache keeps its texture.
    EXPECT_FALSE(eng::TextureCache::instance().addImageJob("note31.png").decode);
    std::vector<eng::LoadJob> again = eng::SpriteFrameCache::instance().addSpriteFramesJobs("sprites2.plist");
    for (const eng::LoadJob& job : again)
        EXPECT_FALSE(job.decode);
    eng::Texture2D* before =
        eng::SpriteFrameCache::instance().getSpriteFrameByName(frames.begin()->first)->getTexture();
    eng::ParallelLoader reload;
    reload.addAll(std::move(again));
    reload.run();
    EXPECT_EQ(eng::SpriteFrameCache::instance().getSpriteFrameByName(frames.begin()->first)->getTexture(),
              before);
}

TEST(ImagePremultiplyTest, TakingThePixelsRoundsEveryColourAndAlphaAsTheCopyDoes) {
    // All 256 x 256 pairs of colour and alpha, in every channel position.
    std::vector<uint8_t> px;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            px.insert(px.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c ^ 0x5a), uint8_t(a)});
    eng::Image img;
    ASSERT_TRUE(img.initWithRawData(256, 256, px.data()));
    const eng::PixelBytes copy = img.premultipliedCopy();
    for (size_t i = 0; i < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        for (size_t c = 0; c < 3; ++c)
            ASSERT_EQ(copy[i + c], (px[i + c] * a + 127) / 255)
                << "colour " << int(px[i + c]) << " alpha " << a;
        ASSERT_EQ(copy[i + 3], a);
    }
    EXPECT_TRUE(img.takePremultiplied() == copy);
    EXPECT_TRUE(img.isEmpty()) << "the pixels moved out";
    EXPECT_EQ(img.getWidth(), 0);
}

} // namespace
