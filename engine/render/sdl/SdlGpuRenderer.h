#pragma once
// Draws quads with the GPU through SDL's accelerated renderer (SDL_RenderGeometry), into the
// renderer's current target: the window, or a target texture. Same face and same rules as the
// software renderer (design space mapped through the view's fitting, premultiplied textures,
// straight vertex tint applied as (rgb * a, a), premultiplied "over", linear filtering clamped
// to the texture's edges), so the two draw the same pictures to within rounding.
//
// Textures are uploaded on first use and again when their pixels change; an uploaded copy is
// dropped at the end of the first frame in which nothing but this renderer holds its texture.
#include "engine/math/Geometry.h"
#include "engine/render/Renderer.h"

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
    // The SDL renderer stays the caller's and must outlive this one.
    explicit SdlGpuRenderer(SDL_Renderer* renderer);
    ~SdlGpuRenderer() override;
    SdlGpuRenderer(const SdlGpuRenderer&) = delete;
    SdlGpuRenderer& operator=(const SdlGpuRenderer&) = delete;

    // As the software renderer: every beginFrame() takes the view's fitting, scaled to the
    // target's pixel size when that differs from the view's frame. Not retained.
    void followView(const GLView* view) { followed_ = view; }
    void setViewTransform(const AffineTransform& t) { view_ = t; }
    void setClearColor(Color4B c) { clearColor_ = c; }
    // Where the view sits in the target, in its pixels (a letterboxed window): drawn there 1:1,
    // the rest cleared. Width 0 (the default): the whole target.
    void setViewport(int x, int y, int width, int height) { viewport_ = {x, y, width, height}; }

    void beginFrame() override;
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count) override;
    void endFrame() override;

    // The current target's pixels as premultiplied RGBA rows, top to bottom (tests). False with
    // SDL's reason when they cannot be read.
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba, std::string* error = nullptr);

    size_t uploadedTextures() const { return uploaded_.size(); }

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        uint64_t id = 0; // the pixels' version that was uploaded
        int width = 0, height = 0;
    };

    SDL_Texture* textureFor(const Texture2D* texture);
    void flush();
    void dropUnused();

    SDL_Renderer* sdl_;
    int blendMode_; // premultiplied "over"
    const GLView* followed_ = nullptr;
    AffineTransform view_;
    Color4B clearColor_{0, 0, 0, 255};
    struct {
        int x = 0, y = 0, width = 0, height = 0;
    } viewport_;
    std::unordered_map<const Texture2D*, Uploaded> uploaded_; // each texture retained while here
    // The batch being gathered: consecutive quads of one texture go to SDL in one call.
    const Texture2D* batchTexture_ = nullptr;
    bool batchOpen_ = false;
    std::vector<float> xy_, uv_;
    std::vector<uint8_t> colours_; // SDL_Color, four bytes per vertex
    std::vector<int> indices_;
};

} // namespace eng
