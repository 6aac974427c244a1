#pragma once
// A headless run's screen: the --size it was given, the view letterboxed on it as a window's
// would be, no events of its own (a script brings the input) and nothing to show the frames on:
// screenshots come from the software renderer's frame.
#include "engine/platform/Window.h"

namespace eng {

class HeadlessWindow final : public Window {
public:
    explicit HeadlessWindow(const Letterbox& screen) : screen_(screen) {}
    void poll(const GLView&, FrameInput&) override {}
    bool wait(const GLView&, FrameInput&, int) override { return false; }
    bool mayHaveInput() override { return false; }
    void present(const SoftwareRenderer&) override {}
    Letterbox letterbox() const override { return screen_; }

private:
    Letterbox screen_;
};

} // namespace eng
