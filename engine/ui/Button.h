#pragma once
// A widget with a normal, a pressed and a disabled image. It shows the pressed image while a
// finger that landed on it is held inside, the disabled one while disabled; a missing pressed
// or disabled image falls back to the normal one. Its content size is the normal image's size.
#include "engine/render/SpriteFrame.h"
#include "engine/ui/Widget.h"

#include <string>

namespace eng::ui {

class Button : public Widget {
public:
    enum class State { NORMAL, PRESSED, DISABLED };

    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    ~Button() override;

    // Empty names leave that image as it is. An image that cannot be found is logged and left unset.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

    // Keeps the content size when images are loaded and draws every image scaled to fit inside
    // it, centred, in its own proportions: a picture of any size takes exactly the button's
    // place, on screen and for touches.
    void setImagesFitted(bool fitted) { fitted_ = fitted; }
    bool areImagesFitted() const { return fitted_; }

    SpriteFrame* getNormalFrame() const { return frames_[0]; }
    SpriteFrame* getPressedFrame() const { return frames_[1]; }
    SpriteFrame* getDisabledFrame() const { return frames_[2]; }
    State getState() const;
    // The frame drawn now (the state's own image or the normal one).
    SpriteFrame* getDisplayedFrame() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) override;

private:
    void setFrame(int slot, SpriteFrame* frame);
    SpriteFrame* frames_[3] = {nullptr, nullptr, nullptr};
    bool fitted_ = false;
};

// The frame for a name: a sheet frame, or the whole of an image file. Null when not found.
SpriteFrame* loadWidgetFrame(const std::string& name, TextureResType type);

} // namespace eng::ui
