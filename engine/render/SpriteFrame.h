#pragma once
// A picture from a texture, shown at its size in design units (pixels divided by the texture's
// scale). A sheet stores a frame as the pieces that hold its drawing, so its empty parts take no
// texture; a frame of a whole texture is one piece.
#include "engine/base/LoadJob.h"
#include "engine/base/Ref.h"
#include "engine/image/Checksums.h"
#include "engine/math/Geometry.h"
#include "engine/render/Texture2D.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng {

struct FramePiece {
    Rect texture; // pixels from the texture's top-left corner
    Vec2 offset;  // pixels from the frame's top-left corner
};

struct Quad;

class SpriteFrame : public Ref {
public:
    // The whole rectangle (pixels from the texture's top-left corner) as one piece.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels);
    // `sizeInUnits` empty: the pixels divided by the texture's scale.
    static SpriteFrame* createWithPieces(Texture2D* texture, Size sizeInPixels,
                                         std::vector<FramePiece> pieces, Size sizeInUnits = Size());
    bool init(Texture2D* texture, const Rect& rectInPixels);
    bool init(Texture2D* texture, Size sizeInPixels, std::vector<FramePiece> pieces, Size sizeInUnits);
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture_; }
    // The texture rectangle of the first piece (of the whole frame, when stored whole).
    const Rect& getRect() const { return rect_; }
    const std::vector<FramePiece>& getPieces() const { return pieces_; }
    // Appends the quads that draw the frame over `dest` (content units, y up) through `m`,
    // mirrored left to right when flipX. Neighbouring pieces share their edges exactly.
    void appendQuads(const AffineTransform& m, const Rect& dest, bool flipX, Color4B colour,
                     std::vector<Quad>& out) const;
    // Design units.
    Size getOriginalSize() const { return size_; }
    // Where a key's picture is drawn, in design units from the frame's bottom-left corner (as a
    // sprite's content); empty when the whole frame counts.
    const std::vector<Rect>& getHitRects() const { return hitRects_; }
    void setHitRects(std::vector<Rect> rects) { hitRects_ = std::move(rects); }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    Size pixelSize_;
    Size size_;
    std::vector<FramePiece> pieces_;
    std::vector<Rect> hitRects_;
};

// How a file stores its colours: straight, as PNG and JPEG define them, or already multiplied by
// alpha (our sprite sheets, so that loading them has nothing left to do).
enum class StoredAlpha { Straight, Premultiplied };

// Image files decoded into textures, keyed by the path they were asked for.
class TextureCache {
public:
    static TextureCache& instance();
    ~TextureCache() { removeAll(); }
    // Decodes through the image loader hook; null when the file is missing or not an image.
    Texture2D* addImage(const std::string& path, StoredAlpha stored = StoredAlpha::Straight,
                        Checksums checks = Checksums::Verify);
    // addImage in two steps, for loading many files at once (engine/platform/ParallelLoader.h).
    LoadJob addImageJob(const std::string& path, StoredAlpha stored = StoredAlpha::Straight,
                        Checksums checks = Checksums::Verify);
    Texture2D* getTextureForKey(const std::string& key) const;
    void addTexture(const std::string& key, Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAll();
    size_t size() const { return textures_.size(); }

    // A texture that stays cached even while nothing shows it (what the loading scene fills).
    void keepWhenUnused(const std::string& key) { kept_.insert(key); }
    // Drops every texture that only the cache holds, except those kept: a screen's own pictures
    // (its background) go with the screen. The director calls it after a scene switch.
    void removeUnusedTextures();

    // Decodes a file (found through the file search paths by the loader) into premultiplied RGBA;
    // `scale` is the density of the file found (pixels per design unit).
    using ImageLoader = bool (*)(const std::string& path, StoredAlpha stored, Checksums checks, int& width,
                                 int& height, float& scale, PixelBytes& rgba);
    static void setImageLoader(ImageLoader loader);

private:
    std::unordered_map<std::string, Texture2D*> textures_;
    std::unordered_set<std::string> kept_;
};

// A sheet's property list as read: where its texture is and its frames.
struct SheetFile {
    std::string error;                     // empty when the list was read
    std::vector<std::string> texturePaths; // its pages: one texture, or several decoded side by side
    StoredAlpha textureAlpha = StoredAlpha::Straight;
    Checksums textureChecks = Checksums::Verify;
    float scale = 1; // texture pixels per design unit
    struct Frame {
        std::string name;
        size_t page = 0;                // which of texturePaths holds its pieces
        Size size;                      // pixels
        Size units;                     // design units; empty: pixels / scale
        std::vector<FramePiece> pieces; // where the drawing is in the texture and in the frame
        std::vector<Rect> hit;          // design units from the frame's top-left corner, y down
    };
    std::vector<Frame> frames;
};

// Named frames of sprite sheets.
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    ~SpriteFrameCache() { removeAll(); }
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeAll();
    size_t size() const { return frames_.size(); }

    // Reads a sheet (property list plus its texture); the reader is installed by the file
    // services so this cache stays free of XML. False when the sheet cannot be read.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    // The same in steps, for loading many files at once: the list is read now, each page's
    // texture decoded by a job of its own (through the texture cache) unless it is cached
    // already, and the last job's commit adds the frames. Empty when the list cannot be read.
    std::vector<LoadJob> addSpriteFramesJobs(const std::string& plistPath);

    // Reads a sheet's property list; false with out.error set on failure.
    using SheetReader = bool (*)(const std::string& plistPath, SheetFile& out);
    static void setSheetReader(SheetReader reader);

private:
    bool readSheet(const std::string& plistPath, SheetFile& sheet) const;
    bool addFrames(const SheetFile& sheet, const std::string& plistPath);

    std::unordered_map<std::string, SpriteFrame*> frames_;
};

} // namespace eng
