#pragma once
// A node that draws a texture rectangle over its content size.
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite : public Node {
public:
    static Sprite* create();
    // From an image file (through the texture cache); null when it cannot be loaded.
    static Sprite* create(const std::string& imagePath);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // From a sheet frame by name; null when the frame is unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& imagePath);
    bool initWithTexture(Texture2D* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    void setSpriteFrame(SpriteFrame* frame);
    // The frame now shown (the one set last, or a frame of the whole texture).
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    bool isFlippedX() const { return flipX_; }
    void setFlippedX(bool f) { flipX_ = f; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) override;

private:
    SpriteFrame* frame_ = nullptr;
    bool flipX_ = false;
};

} // namespace eng
