#pragma once
// A widget that shows a label. Its content size is the label's; it takes no touches unless
// touch is enabled.
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return label_->getFontName(); }
    void setFontSize(float size);
    float getFontSize() const { return label_->getFontSize(); }
    void setTextColor(const Color4B& c) { label_->setTextColor(c); }
    const Color4B& getTextColor() const { return label_->getTextColor(); }
    void setTextHorizontalAlignment(TextHAlignment a) { label_->setHorizontalAlignment(a); }
    TextHAlignment getTextHorizontalAlignment() const { return label_->getHorizontalAlignment(); }
    void setTextVerticalAlignment(TextVAlignment a) { label_->setVerticalAlignment(a); }
    TextVAlignment getTextVerticalAlignment() const { return label_->getVerticalAlignment(); }
    // A text box (wrapping, alignment inside it); Size() follows the text again.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return label_->getDimensions(); }

    Label* getLabel() const { return label_; }

private:
    void syncSize();
    Label* label_ = nullptr; // a child, owned through the child list
};

} // namespace eng::ui
