#pragma once
// Draws quads with the GPU through SDL's accelerated renderer (SDL_RenderGeometry) into a target
// texture of its own, the picture, which the window then shows with its bars. Same face and same
// rules as the software renderer (design space mapped through the view's fitting, premultiplied
// textures, straight vertex tint applied as (rgb * a, a), premultiplied "over", linear filtering
// clamped to the texture's edges), so the two draw the same pictures to within rounding.
//
// A frame is recorded from beginFrame() and drawn at endFrame(), and only when its quads differ
// from those of the picture already drawn (compared as the software renderer compares them,
// software/Damage.h): a still screen costs the GPU nothing, and the picture stays.
//
// Textures are uploaded on first use and again when their pixels change; an uploaded copy is
// dropped at the end of the first frame in which nothing but this renderer holds its texture.
#include "engine/math/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/software/Damage.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class GLView;

class SdlGpuRenderer : public Renderer {
public:
    // The SDL renderer stays the caller's and must outlive this one; it needs target textures.
    explicit SdlGpuRenderer(SDL_Renderer* renderer);
    ~SdlGpuRenderer() override;
    SdlGpuRenderer(const SdlGpuRenderer&) = delete;
    SdlGpuRenderer& operator=(const SdlGpuRenderer&) = delete;

    // As the software renderer: every beginFrame() takes the view's frame size (the picture's)
    // and its fitting. Not retained.
    void followView(const GLView* view) { followed_ = view; }
    // Without a view: the picture's size in pixels and the mapping from design space.
    void resize(int width, int height);
    void setViewTransform(const AffineTransform& t) { view_ = t; }
    void setClearColor(Color4B c) { clearColor_ = c; }
    int width() const { return width_; }
    int height() const { return height_; }

    void beginFrame() override;
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count) override;
    void endFrame() override;

    // True once a frame has changed the picture, until clearDamage() (the window has shown it).
    bool hasDamage() const override { return damaged_; }
    void clearDamage() { damaged_ = false; }
    // The GPU lost the picture (its render targets), or everything (the device): the next frame
    // draws it whole and, after a device loss, uploads every texture again.
    void forgetPicture(bool texturesLost);

    // The picture: width() x height(), premultiplied, opaque where cleared. Null before the first
    // frame is drawn.
    SDL_Texture* picture() const { return picture_; }
    // Pixels [x, x + w) x [y, y + h) of the picture as premultiplied RGBA rows, top to bottom,
    // into out with the given pitch in bytes. False with SDL's reason when they cannot be read.
    bool readPixels(int x, int y, int w, int h, uint8_t* out, int pitch, std::string* error = nullptr);
    // The whole picture (tests).
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba, std::string* error = nullptr);

    size_t uploadedTextures() const { return uploaded_.size(); }
    // Frames that drew the picture (the others found it unchanged and drew nothing).
    uint64_t picturesDrawn() const { return picturesDrawn_; }

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        uint64_t id = 0; // the pixels' version that was uploaded
        int width = 0, height = 0;
    };
    // Consecutive quads of one texture: one call to SDL.
    struct Batch {
        const Texture2D* texture; // retained until the frame is drawn
        size_t first, count;      // in frame_
    };

    SDL_Texture* textureFor(const Texture2D* texture);
    bool pictureChanged();
    void drawPicture();
    void drawBatch(const Batch& batch);
    void endRecording();
    void dropUnused();

    SDL_Renderer* sdl_;
    int blendMode_; // premultiplied "over"
    const GLView* followed_ = nullptr;
    AffineTransform view_;
    Color4B clearColor_{0, 0, 0, 255};
    int width_ = 0, height_ = 0;
    SDL_Texture* picture_ = nullptr;
    std::unordered_map<const Texture2D*, Uploaded> uploaded_; // each texture retained while here

    // The frame being recorded, and the one the picture holds (what the next is compared with).
    bool cleared_ = false;
    std::vector<Batch> batches_;
    std::vector<swr::DrawnQuad> frame_, shown_;
    bool shownValid_ = false;
    Color4B shownClear_;
    bool damaged_ = false;
    uint64_t picturesDrawn_ = 0;

    // One batch's vertices as SDL takes them; kept for their capacity.
    std::vector<float> xy_, uv_;
    std::vector<uint8_t> colours_; // SDL_Color, four bytes per vertex
    std::vector<int> indices_;
};

} // namespace eng
