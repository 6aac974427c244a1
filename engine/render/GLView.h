#pragma once
// The view the director draws into: the frame (window) size in pixels and the design
// resolution fitted to it. Only the no-border policy exists: the design area is scaled
// uniformly by the larger of the two ratios, centred, and what overflows is cut off.
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

#include <string>

namespace eng {

enum class ResolutionPolicy { NO_BORDER };

class GLView : public Ref {
public:
    // A view of the default frame size (the window size the runner was asked for).
    static GLView* create(const std::string& name);
    static void setDefaultFrameSize(Size s);
    static Size getDefaultFrameSize();
    static GLView* createWithFrameSize(const std::string& name, Size frame);
    bool init(const std::string& name, Size frame);

    const std::string& getViewName() const { return name_; }
    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size s);
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    float getScale() const { return scale_; }
    // Part of the design area that is on screen (origin and size in design units).
    Vec2 getVisibleOrigin() const;
    Size getVisibleSize() const;
    // Window pixel (origin top-left, y down) to design space (origin bottom-left, y up).
    Vec2 windowToDesign(Vec2 pixel) const;
    // Design space to window pixel; the renderer's view transform.
    AffineTransform designToWindow() const;

    // Rendering-context attributes asked for by the application before the surface exists.
    struct ContextAttributes {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    };
    static void setContextAttributes(const ContextAttributes& a) { attributes() = a; }
    static ContextAttributes& attributes();

private:
    void recompute();
    std::string name_;
    Size frame_{960, 640};
    Size design_{960, 640};
    float scale_ = 1;
    Vec2 offset_; // pixels from the window's left and bottom edges to the design origin
};

} // namespace eng
