#include "engine/scene/Label.h"

#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

Label* Label::create() {
    return createAndInit<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    Label* l = create();
    if (!l) return nullptr;
    l->fontName_ = fontName;
    l->fontFile_ = Font::resolveFile(fontName);
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->text_ = text;
    l->relayout();
    return l;
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    fontFile_ = Font::resolveFile(fontName_);
    relayout();
    return true;
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontName(const std::string& name) {
    if (name == fontName_) return;
    fontName_ = name;
    fontFile_ = Font::resolveFile(name);
    relayout();
}

void Label::setFontSize(float size) {
    if (size == fontSize_ || !(size > 0)) return;
    fontSize_ = size;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    textureDirty_ = true;
}

void Label::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    textureDirty_ = true;
}

void Label::setTextColor(const Color4B& c) {
    if (c == textColor_) return;
    textColor_ = c;
    textureDirty_ = true;
}

void Label::setDimensions(float width, float height) {
    Size d(std::max(0.0f, width), std::max(0.0f, height));
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

namespace {
float measure(Font& font, const std::vector<uint32_t>& glyphs, float px) {
    float w = 0;
    uint32_t prev = 0;
    for (uint32_t cp : glyphs) {
        w += font.advance(cp, prev, px);
        prev = cp;
    }
    return w;
}

void trimTrailingSpaces(std::vector<uint32_t>& g) {
    while (!g.empty() && g.back() == ' ')
        g.pop_back();
}
} // namespace

void Label::relayout() {
    lines_.clear();
    textHeight_ = 0;
    textureDirty_ = true;
    Font* font = Font::forFile(fontFile_);
    float maxWidth = 0;
    if (font && !text_.empty()) {
        float wrap = dimensions_.width;
        std::vector<uint32_t> all = decodeUtf8(text_);
        std::vector<std::vector<uint32_t>> paragraphs(1);
        for (uint32_t cp : all) {
            if (cp == '\n')
                paragraphs.emplace_back();
            else if (cp != '\r')
                paragraphs.back().push_back(cp);
        }
        for (auto& para : paragraphs) {
            if (wrap <= 0) {
                lines_.push_back({para, 0});
                continue;
            }
            // Greedy wrap: break at the last space that fits, or inside a word too long for a line.
            std::vector<uint32_t> cur;
            long lastSpace = -1;
            for (uint32_t cp : para) {
                cur.push_back(cp);
                if (cp == ' ') {
                    lastSpace = long(cur.size()) - 1;
                    continue;
                }
                std::vector<uint32_t> trimmed = cur;
                trimTrailingSpaces(trimmed);
                if (cur.size() == 1 || measure(*font, trimmed, fontSize_) <= wrap) continue;
                std::vector<uint32_t> rest;
                if (lastSpace >= 0) {
                    rest.assign(cur.begin() + lastSpace + 1, cur.end());
                    cur.resize(size_t(lastSpace));
                } else {
                    rest.push_back(cur.back());
                    cur.pop_back();
                }
                trimTrailingSpaces(cur);
                lines_.push_back({cur, 0});
                cur = std::move(rest);
                lastSpace = -1;
            }
            trimTrailingSpaces(cur);
            lines_.push_back({cur, 0});
        }
        for (Line& l : lines_) {
            l.width = measure(*font, l.glyphs, fontSize_);
            maxWidth = std::max(maxWidth, l.width);
        }
        textHeight_ = float(lines_.size()) * font->metrics(fontSize_).lineHeight;
    }
    Size s(dimensions_.width > 0 ? dimensions_.width : std::ceil(maxWidth),
           dimensions_.height > 0 ? dimensions_.height : std::ceil(textHeight_));
    setContentSize(s);
}

void Label::renderTexture() {
    textureDirty_ = false;
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    Font* font = Font::forFile(fontFile_);
    const Size& s = getContentSize();
    int w = int(std::ceil(s.width)), h = int(std::ceil(s.height));
    if (!font || lines_.empty() || w <= 0 || h <= 0) return;
    Font::Metrics m = font->metrics(fontSize_);
    std::vector<uint8_t> cov(size_t(w) * size_t(h), 0);
    float top = 0;
    if (vAlign_ == TextVAlignment::CENTER) top = (float(h) - textHeight_) / 2;
    if (vAlign_ == TextVAlignment::BOTTOM) top = float(h) - textHeight_;
    Font::Glyph g;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        float x = 0;
        if (hAlign_ == TextHAlignment::CENTER) x = (float(w) - line.width) / 2;
        if (hAlign_ == TextHAlignment::RIGHT) x = float(w) - line.width;
        int baseline = int(std::lround(top + float(i) * m.lineHeight + m.ascender));
        uint32_t prev = 0;
        for (uint32_t cp : line.glyphs) {
            float adv = font->advance(cp, prev, fontSize_);
            // The kerning part of the advance moves this glyph; the rest moves the next one.
            float kern = prev ? adv - font->advance(cp, 0, fontSize_) : 0;
            prev = cp;
            if (font->render(cp, fontSize_, g)) {
                int ox = int(std::lround(x + kern)) + g.left, oy = baseline - g.top;
                for (int gy = 0; gy < g.height; ++gy) {
                    int py = oy + gy;
                    if (py < 0 || py >= h) continue;
                    for (int gx = 0; gx < g.width; ++gx) {
                        int px = ox + gx;
                        if (px < 0 || px >= w) continue;
                        uint8_t& dst = cov[size_t(py) * size_t(w) + size_t(px)];
                        dst = std::max(dst, g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)]);
                    }
                }
            }
            x += adv;
        }
    }
    PixelBytes rgba(cov.size() * 4); // every byte is written below
    for (size_t i = 0; i < cov.size(); ++i) {
        unsigned a = unsigned(cov[i]) * textColor_.a / 255u;
        rgba[i * 4 + 0] = uint8_t(textColor_.r * a / 255u);
        rgba[i * 4 + 1] = uint8_t(textColor_.g * a / 255u);
        rgba[i * 4 + 2] = uint8_t(textColor_.b * a / 255u);
        rgba[i * 4 + 3] = uint8_t(a);
    }
    texture_ = Texture2D::createWithPixels(w, h, std::move(rgba));
    if (texture_) texture_->retain();
}

Texture2D* Label::getTexture() {
    if (textureDirty_) renderTexture();
    return texture_;
}

void Label::draw(Renderer& renderer, const AffineTransform& m, float opacity) {
    Texture2D* tex = getTexture();
    if (!tex) return;
    float w = float(tex->width()), h = float(tex->height());
    float y0 = getContentSize().height - h; // the texture's top row sits on the content's top
    Color3B c = getColor();
    Color4B col{c.r, c.g, c.b, uint8_t(opacity * 255.0f + 0.5f)};
    Quad q;
    q.bl = {m.apply({0, y0}), {0, 1}, col};
    q.br = {m.apply({w, y0}), {1, 1}, col};
    q.tl = {m.apply({0, y0 + h}), {0, 0}, col};
    q.tr = {m.apply({w, y0 + h}), {1, 0}, col};
    renderer.drawQuads(tex, &q, 1);
}

} // namespace eng
