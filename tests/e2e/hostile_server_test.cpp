// The real program against a hostile promotion server on 127.0.0.1: error statuses, a slow drip,
// a 100 MB body, a redirect loop, a gzip bomb, icons that are not images, decompression bombs
// and icons too large. Each run must end normally, keep playing (a tapped xylophone bar is
// heard), keep its last good catalogue, and change nothing outside its writable folder, which
// sits deep in a scratch tree so that a path escaping it would land where it is seen.
#include "e2e/MixAnalysis.h"
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

// Opened as binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison and not as an exception.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The catalogue features a traversal id first, so the home screen fetches that icon at once.
std::string catalogue() {
    // The text is the same on each call, which the test relies on: it compares the saved
    // apps.plist byte for byte with a fresh call.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    // All three entries ask for the same icon path, so they differ only in the id. The &#10; in
    // the link is an XML line break: decoded, the link has a second line shaped like the host's
    // own screen message.
    for (const char* id : {"../../../../evil/pwned", "a/../../b", "ok1"})
        xml += std::string("<dict><key>AppID</key><string>") + id +
               "</string><key>AppCategory</key><string>New</string><key>AppLinkToIcon</key><string>icons/" +
               "x.png" +
               "</string><key>AppName</key><string>App</string><key>AppLinkiTunes</key>"
               "<string>market://details?id=a&#10;host: screen Xylo</string></dict>";
    return xml + "</array></plist>\n";
}

// gzip of n zero bytes: a few hundred kilobytes that unpack to n.
std::string gzipOfZeros(size_t n) {
    z_stream z{};
    // Window bits of 15 give the full 32 KB window, and the added 16 makes zlib write a gzip
    // header and trailer instead of its own.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> buffer(1 << 16);
    // Input goes in by pieces of at most 1 MB, so the unpacked size is never held in memory. For
    // 200 MB that is 200 rounds, and only the last one, where done reaches n, passes Z_FINISH to
    // write the trailer.
    for (size_t done = 0; done < n;) {
        const size_t step = std::min(zeros.size(), n - done);
        done += step;
        z.next_in = zeros.data();
        z.avail_in = unsigned(step);
        const int flush = done == n ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves room. Only then is the whole input piece consumed and next_in free
        // to be set anew.
        do {
            z.next_out = buffer.data();
            z.avail_out = unsigned(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// A PNG checksum covers the chunk's type and data but not its length; the second crc32 call
// carries on from the first one's value.
uint32_t crcOf(const std::string& type, const std::string& data) {
    uLong c = crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size()));
    return uint32_t(crc32(c, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// Appends one chunk: data length, type, data, checksum. Both numbers are written highest byte
// first, and the length counts the data alone, so the 13 bytes of IHDR give 0, 0, 0, 13.
void putChunk(std::string& png, const std::string& type, const std::string& data) {
    auto be = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            png += char((v >> (8 * i)) & 0xFF);
    };
    be(uint32_t(data.size()));
    png += type + data;
    be(crcOf(type, data));
}

// A PNG of w x h RGBA pixels, all transparent, with its rows packed by zlib.
std::string transparentPng(uint32_t w, uint32_t h, size_t rowsToPack) {
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i)
            ihdr += char((v >> (8 * i)) & 0xFF);
    // 8 bits per channel, colour type 6 (RGBA), then the standard compression, filter and no
    // interlacing. The explicit length 5 is needed because the zero bytes would otherwise end the
    // string early.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    putChunk(png, "IHDR", ihdr);
    // Each row is one filter byte and 4 bytes per pixel, so 64 x 64 takes 64 * 257 = 16448 bytes.
    // rowsToPack is separate from h so that the header can claim far more rows than the data
    // holds.
    std::string raw(rowsToPack * (size_t(w) * 4 + 1), '\0');
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    // compressBound gave the worst case; compress2 has set size to the bytes really written, and
    // the rest must not end up in the chunk.
    packed.resize(size);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

// What the server answers for the catalogue and for icons in one scenario.
enum class Answer {
    Good,
    NotFound,
    ServerError,
    SlowDrip,
    Huge,
    RedirectLoop,
    GzipBomb,
    Html,
    PngBomb,
    TooLarge,
    Fixture // the icon is the scenario's file of tests/fixtures/images
};

struct Scenario {
    const char* name;
    Answer catalogueAnswer;
    Answer iconAnswer;
    const char* iconFixture = "";
};

std::ostream& operator<<(std::ostream& o, const Scenario& s) {
    return o << s.name;
}

class HostileServer {
public:
    HostileServer() {
        server_.set_payload_max_length(1024);
        // Only the exact catalogue name gets the catalogue's answer; any other path under /apps/
        // counts as an icon.
        server_.Get(R"(/apps/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            const bool isCatalogue = req.matches[1] == "apps_android.plist";
            answer(isCatalogue ? catalogueAnswer : iconAnswer, isCatalogue, req, res);
        });
        // The port is bound here, before the thread starts, so base() is right as soon as the
        // constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the listening loop: a stop() that came before it was running could go
        // unnoticed and leave the destructor's join waiting.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileServer() {
        // Set first, so that the streaming answers below end at their next check; join would
        // otherwise wait for a drip that can last a minute.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/apps/"; }

    Answer catalogueAnswer = Answer::Good;
    Answer iconAnswer = Answer::Good;
    std::string iconFixture;

private:
    void answer(Answer a, bool isCatalogue, const httplib::Request& req, httplib::Response& res) {
        switch (a) {
        case Answer::Good:
            if (isCatalogue)
                res.set_content(catalogue(), "application/x-plist");
            else
                res.set_content(transparentPng(64, 64, 64), "image/png");
            return;
        case Answer::NotFound:
            res.status = 404;
            res.set_content("<html>not found</html>", "text/html");
            return;
        case Answer::ServerError:
            res.status = 500;
            res.set_content("<html>oops</html>", "text/html");
            return;
        case Answer::SlowDrip:
            // One byte every 50 ms, for longer than the program runs.
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                    for (int i = 0; i < 1200 && !stopping_; ++i) {
                        if (!sink.write("<", 1)) return false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                    sink.done();
                    return true;
                });
            return;
        case Answer::Huge: {
            constexpr size_t kHundredMegabytes = 100u << 20;
            res.set_content_provider(kHundredMegabytes, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         static const std::string block(1 << 16, 'A');
                                         if (stopping_) return false;
                                         return sink.write(block.data(), std::min(length, block.size()));
                                     });
            return;
        }
        case Answer::RedirectLoop:
            res.status = 302;
            res.set_header("Location", req.path);
            return;
        case Answer::GzipBomb: {
            static const std::string bomb = gzipOfZeros(200u << 20); // 200 MB unpacked
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb, isCatalogue ? "application/x-plist" : "image/png");
            return;
        }
        case Answer::Html:
            res.set_content("<html><body>an image, honestly</body></html>", "image/png");
            return;
        case Answer::PngBomb: {
            // 60000 x 60000 pixels claimed: 14 GB decoded, a few kilobytes sent.
            static const std::string bomb = transparentPng(60000, 60000, 4);
            res.set_content(bomb, "image/png");
            return;
        }
        case Answer::TooLarge: {
            static const std::string large = transparentPng(2048, 2048, 2048);
            res.set_content(large, "image/png");
            return;
        }
        case Answer::Fixture:
            res.set_content(readWhole(std::string(MT_SOURCE_DIR "/tests/fixtures/images/") + iconFixture),
                            "image/png");
            return;
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Atomic because the destructor's thread writes it while handler threads read it.
    std::atomic<bool> stopping_{false};
};

// Every file under root except those in skip, with its contents.
std::map<std::string, std::string> snapshot(const std::string& root, const std::string& skip) {
    std::map<std::string, std::string> files;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
        const std::string path = f.path().string();
        // skip is compared as a plain prefix. The caller's ends in a slash, so the writable
        // folder's own entry is still recorded and only what lies inside it is left out.
        if (path.rfind(skip, 0) == 0) continue;
        // Folders and other non-files are stored by their type number, so one that appears,
        // vanishes or turns into something else also changes the map.
        files[path] =
            f.is_regular_file() ? readWhole(path) : "(" + std::to_string(int(f.status().type())) + ")";
    }
    return files;
}

class HostileServerTest : public testing::TestWithParam<Scenario> {};

TEST_P(HostileServerTest, TheToyKeepsPlayingAndNothingOutsideItsFolderChanges) {
    const Scenario& sc = GetParam();
    HostileServer server;
    server.catalogueAnswer = sc.catalogueAnswer;
    server.iconAnswer = sc.iconAnswer;
    server.iconFixture = sc.iconFixture;

    TempFolder root("mt-e2e-hostile");
    const std::string writable = root.path() + "a/b/c/d/w/";
    fs::create_directories(writable + "a"); // what "a/../../b" would need
    fs::create_directories(root.path() + "evil");
    // The last good catalogue of an earlier run.
    const std::string good =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>AppID</key>"
        "<string>earlier</string><key>AppCategory</key><string>New</string></dict></array></plist>";
    root.write("a/b/c/d/w/apps.plist", good);
    root.write("a/b/c/d/w/earlier.png", readWhole(MT_BINARY_DIR "/resources/res/note00.png"));
    root.write("a/b/c/d/keep.txt", "a neighbour of the writable folder");
    const auto before = snapshot(root.path(), writable);

    // Home screen, then the play button, then bar 1 of the xylophone (960 x 640: design = layer).
    TempFolder scratch("mt-e2e-hostile-run"); // the script, the mix and the home folder
    // settle: the catalogue and the featured icon are fetched (or given up on) before the play.
    std::ofstream(scratch.file("play.txt"))
        << "at 0.3 settle 3\nat 0.4 settle 3\nat 2.0 down 1 480 290\nat 2.05 up 1 480 290\n"
           "at 3.5 down 2 300 200\nat 3.6 up 2 300 200\nat 4.5 end\n";
    ProgramResult run =
        runProgram(MT_BINARY_DIR "/music-toy",
                   {"-Dmt.promotionBaseUrl=" + server.base(), "--headless", "--size", "960x640", "--script",
                    scratch.file("play.txt"), "--audio-out", scratch.file("mix.wav")},
                   {{"HOME", scratch.path()}, {"MT_WRITABLE_DIR", writable}}, std::chrono::seconds(120));
    ASSERT_TRUE(run.started) << run.startError;
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("host: screen Xylo"), std::string::npos) << run.out;

    Mix mix;
    std::string why;
    ASSERT_TRUE(readMix(scratch.file("mix.wav"), mix, why)) << why;
    const std::vector<double> onsets = onsetTimes(mix.mono, mix.sampleRate);
    EXPECT_TRUE(std::any_of(onsets.begin(), onsets.end(), [](double t) { return t > 3.45 && t < 3.75; }))
        << "the bar tapped at 3.5 s is heard";

    EXPECT_EQ(snapshot(root.path(), writable), before) << "nothing outside the writable folder changed";
    for (const auto& f : fs::directory_iterator(writable)) {
        const std::string name = f.path().filename().string();
        EXPECT_TRUE(f.is_directory() || name == "apps.plist" || name.find(".png") != std::string::npos ||
                    name.find(".validators") != std::string::npos)
            << name;
    }
    const std::string expectedCatalogue = sc.catalogueAnswer == Answer::Good ? catalogue() : good;
    EXPECT_EQ(readWhole(writable + "apps.plist"), expectedCatalogue)
        << "a bad answer keeps the last good catalogue";
    const bool iconSaved = fs::exists(writable + "%-..%2F..%2F..%2F..%2Fevil%2Fpwned.png");
    EXPECT_EQ(iconSaved, sc.catalogueAnswer == Answer::Good && sc.iconAnswer == Answer::Good)
        << "only a good icon is saved, under its encoded name";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileServerTest,
    testing::Values(
        Scenario{"catalogue_404", Answer::NotFound, Answer::Good},
        Scenario{"catalogue_500", Answer::ServerError, Answer::Good},
        Scenario{"catalogue_slow_drip", Answer::SlowDrip, Answer::Good},
        Scenario{"catalogue_100MB", Answer::Huge, Answer::Good},
        Scenario{"catalogue_redirect_loop", Answer::RedirectLoop, Answer::Good},
        Scenario{"catalogue_gzip_bomb", Answer::GzipBomb, Answer::Good},
        Scenario{"traversal_ids_good_icons", Answer::Good, Answer::Good},
        Scenario{"icon_not_an_image", Answer::Good, Answer::Html},
        Scenario{"icon_decompression_bomb", Answer::Good, Answer::PngBomb},
        Scenario{"icon_too_large", Answer::Good, Answer::TooLarge},
        Scenario{"icon_100MB", Answer::Good, Answer::Huge},
        Scenario{"icon_slow_drip", Answer::Good, Answer::SlowDrip},
        // libpng zeroed 2 GB for this one; took the next, inflating 96 MB after its
        // rows; the last hid its 1100-pixel frame from the icon check.
        Scenario{"icon_text_chunk_claiming_2GB", Answer::Good, Answer::Fixture, "png-text-0x7fffffff.png"},
        Scenario{"icon_idat_bomb", Answer::Good, Answer::Fixture, "png-idat-bomb.png"},
        Scenario{"icon_jpeg_frame_behind_rst", Answer::Good, Answer::Fixture, "jpeg-rst-hidden-frame.jpg"}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
