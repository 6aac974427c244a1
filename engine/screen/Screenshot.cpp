#include "engine/screen/Screenshot.h"

#include "engine/image/Image.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/screen/LetterboxBars.h"

#include <cstring>

namespace eng {

std::vector<uint8_t> composeScreen(const Letterbox& box, const SoftwareRenderer& frame) {
    const size_t screenPitch = size_t(box.screenWidth) * 4;
    std::vector<uint8_t> screen(screenPitch * size_t(box.screenHeight), 0);
    const uint8_t* view = frame.framebuffer();
    LetterboxBars bars;
    bars.update(box, view, frame.pitch(), frame.width(), frame.height());
    const bool sides = box.barsAtSides();
    for (int y = 0; y < box.screenHeight; ++y) {
        uint8_t* row = screen.data() + size_t(y) * screenPitch;
        for (int x = 0; x < box.screenWidth; ++x) {
            uint8_t* out = row + size_t(x) * 4;
            const int vx = x - box.x, vy = y - box.y;
            if (vx >= 0 && vy >= 0 && vx < box.width && vy < box.height) {
                if (vx >= frame.width() || vy >= frame.height()) continue;
                const uint8_t* p = view + size_t(vy) * frame.pitch() + size_t(vx) * 4;
                const uint32_t a = p[3];
                for (int k = 0; k < 3; ++k) // the framebuffer is premultiplied, PNG straight
                    out[k] = a == 255 || a == 0 ? p[k]
                                                : uint8_t(std::min<uint32_t>(255, (p[k] * 255u + a / 2) / a));
                out[3] = uint8_t(a);
                continue;
            }
            const bool isFirst = sides ? vx < 0 : vy < 0;
            const std::vector<uint8_t>& bar = isFirst ? bars.first : bars.second;
            const size_t i = size_t(sides ? y : x) * 4;
            if (i + 4 <= bar.size()) std::memcpy(out, bar.data() + i, 4);
        }
    }
    return screen;
}

bool saveScreenPNG(const SoftwareRenderer& frame, const Letterbox& box, const std::string& path,
                   std::string* error) {
    if (box.fillsScreen() || box.screenWidth <= 0 || box.screenHeight <= 0) return frame.savePNG(path, error);
    std::vector<uint8_t> screen = composeScreen(box, frame);
    Image image;
    if (!image.initWithRawData(box.screenWidth, box.screenHeight, screen.data()) || !image.saveToFile(path)) {
        if (error) *error = "cannot write " + path + ": " + image.getError();
        return false;
    }
    return true;
}

} // namespace eng
