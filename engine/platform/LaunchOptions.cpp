#include "engine/platform/LaunchOptions.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace eng {

namespace {

// The whole text must be a number in range: "12px" stops early and fails, as do a leading plus
// sign or space. The output may already hold 12 by then, so callers must go by the result. A minus
// sign is accepted, which leaves range checks to them.
bool parseInt(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "WxH" within what the renderer serves at frame rate: each side up to kMaxFrameSide, and no more
// pixels than kMaxFramePixels (a 4096x2304 frame; a 16384-pixel square took 3.3 GB).
bool parseSize(std::string_view text, Size& out) {
    // Splitting at the first x makes "1x2x3" fail, since "2x3" is not a whole number.
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int64_t w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > LaunchOptions::kMaxFrameSide || h > LaunchOptions::kMaxFrameSide) return false;
    // The side limits above keep this product far from overflow. 4096x2304 is exactly the limit of
    // 9437184 and passes, in either orientation; 4096x2305 does not.
    if (w * h > LaunchOptions::kMaxFramePixels) return false;
    out = Size(float(w), float(h));
    return true;
}

} // namespace

bool LaunchOptions::isResourceRoot(const std::string& dir, std::string& message) {
    std::vector<std::string> missing;
    for (const char* sub : {"res", "sounds_ogg"}) {
        std::error_code ec;
        // With an error code, a path that cannot be examined counts as missing instead of
        // throwing.
        if (!std::filesystem::is_directory(std::filesystem::path(dir) / sub, ec)) missing.push_back(sub);
    }
    if (missing.empty()) return true;
    message = "--resources " + dir + " is not a resource folder: it has no ";
    // Every missing folder is named at once: with both absent the text reads "it has no res/ and
    // no sounds_ogg/ inside".
    for (size_t i = 0; i < missing.size(); ++i)
        message += (i ? " and no " : "") + missing[i] + "/";
    message += " inside (give the built resources folder, e.g. build/default/resources)";
    return false;
}

LaunchOptions& LaunchOptions::current() {
    // Built with the defaults on first use, so it can be read before anything has filled it.
    static LaunchOptions o;
    return o;
}

const char* LaunchOptions::usage() {
    return "usage: music-toy [options]\n"
           "  --size WxH           window (frame) size in pixels, default 1136x640; each side\n"
           "                       1 to 4096, at most 4096x2304 pixels in all\n"
           "  --headless           no window and no sound card; fixed 1/60 s frames\n"
           "  --script FILE        timed input events and screenshots (see docs/headless.md)\n"
           "  --screenshots DIR    where the script's shots are written (default: current directory)\n"
           "  --audio-out FILE.wav record the sound mix\n"
           "  --resources DIR      resource root (default: the built resource tree)\n"
           "  --scene NAME         open this screen directly\n"
           "  --frames N           headless: stop after N frames\n"
           "  --midi               headless: play from MIDI inputs too, on the wall clock\n"
           "                       (windowed runs always do)\n"
           "  --density 1|2        draw with the pictures of this density, not the screen's\n"
           "  --help               this text\n";
}

LaunchOptions::Parse LaunchOptions::parse(int argc, const char* const* argv,
                                          const std::string& defaultResourceDir, LaunchOptions& out,
                                          std::string& message) {
    out = LaunchOptions{};
    out.resourceDir = defaultResourceDir;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i] ? argv[i] : "";
        if (flag == "--help" || flag == "-h") return Parse::Help;
        if (flag == "--headless") {
            out.headless = true;
            continue;
        }
        if (flag == "--midi") {
            out.midi = true;
            continue;
        }
        std::string* text = nullptr;
        if (flag == "--script")
            text = &out.scriptPath;
        else if (flag == "--screenshots")
            text = &out.screenshotDir;
        else if (flag == "--audio-out")
            text = &out.audioOutPath;
        else if (flag == "--resources")
            text = &out.resourceDir;
        else if (flag == "--scene")
            text = &out.sceneName;
        else if (flag != "--size" && flag != "--frames" && flag != "--density") {
            message = "unknown option '" + std::string(flag) + "'";
            return Parse::Error;
        }
        if (i + 1 >= argc || !argv[i + 1] || argv[i + 1][0] == '\0') {
            message = "option " + std::string(flag) + " needs a value";
            return Parse::Error;
        }
        std::string_view value = argv[++i];
        if (text) {
            *text = std::string(value);
        } else if (flag == "--size") {
            if (!parseSize(value, out.frameSize)) {
                message = "--size wants WIDTHxHEIGHT in pixels (each side 1 to 4096, at most 4096x2304 "
                          "pixels in all), not '" +
                          std::string(value) + "'";
                return Parse::Error;
            }
        } else if (flag == "--density") {
            if (!parseInt(value, out.pictureDensity) || out.pictureDensity < 1 || out.pictureDensity > 2) {
                message = "--density wants 1 or 2, not '" + std::string(value) + "'";
                return Parse::Error;
            }
        } else if (!parseInt(value, out.frames) || out.frames < 1) {
            message = "--frames wants a positive whole number, not '" + std::string(value) + "'";
            return Parse::Error;
        }
    }
    if (out.frames > 0 && !out.headless) {
        message = "--frames only applies to --headless runs";
        return Parse::Error;
    }
    if (out.headless && out.scriptPath.empty() && out.frames < 0) {
        message = "--headless needs --script FILE or --frames N (otherwise it would never stop)";
        return Parse::Error;
    }
    return Parse::Run;
}

} // namespace eng
