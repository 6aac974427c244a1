#pragma once
// A line (or lines) of text drawn from a TrueType font. The text is measured at once, so the
// content size is always right (the text's size, or the dimensions when set); the pixels are
// rendered into a texture only when the label is drawn or asked for its texture after a change.
// One texel per design unit; the texture is premultiplied in the text colour, and the node's
// colour and opacity tint it as for sprites.
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static Label* create();
    // fontName is a font name ("Arial") or a font file; see Font::resolveFile.
    static Label* createWithTTF(const std::string& text, const std::string& fontName, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::LEFT,
                                TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP) {
        return createWithTTF(text, fontName, fontSize, dimensions, h, v);
    }
    bool init() override;
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    // The file the font name resolved to (empty when no font could be found).
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        setHorizontalAlignment(h);
        setVerticalAlignment(v);
    }
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return textColor_; }
    // A text box: lines wrap at a width > 0 and the content size becomes the box (a 0 side
    // follows the text). Size() turns the box off.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // Number of lines after wrapping.
    size_t getLineCount() const { return lines_.size(); }

    // The rendered text, re-rendered here if something changed; null for empty text or no font.
    Texture2D* getTexture();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) override;

private:
    struct Line {
        std::vector<uint32_t> glyphs;
        float width = 0;
    };
    void relayout();
    void renderTexture();

    std::string text_;
    std::string fontName_ = "Arial";
    std::string fontFile_;
    float fontSize_ = 20;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B::WHITE;
    Size dimensions_;
    std::vector<Line> lines_;
    float textHeight_ = 0;
    Texture2D* texture_ = nullptr;
    bool textureDirty_ = true;
};

} // namespace eng
