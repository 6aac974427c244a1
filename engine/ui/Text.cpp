/*
 * Wraps one label in a widget whose content size follows the label's, so hit tests cover the text
 * as shown. The setters here change the label first and call syncSize second, because the size is
 * read back from the label.
 */
#include "engine/ui/Text.h"

namespace eng::ui {

Text* Text::create() {
    return createAndInit<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* t = create();
    if (!t) return nullptr;
    // These setters dereference label_, which exists only once create() has run init.
    t->setFontName(fontName);
    t->setFontSize(fontSize);
    t->setString(text);
    return t;
}

bool Text::init() {
    if (!Widget::init()) return false;
    label_ = Label::create();
    if (!label_) return false;
    label_->setAnchorPoint({0, 0});
    addChild(label_);
    syncSize();
    return true;
}

void Text::syncSize() {
    setContentSize(label_->getContentSize());
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    syncSize();
}

void Text::setFontName(const std::string& name) {
    label_->setFontName(name);
    syncSize();
}

void Text::setFontSize(float size) {
    label_->setFontSize(size);
    syncSize();
}

void Text::setTextAreaSize(const Size& size) {
    label_->setDimensions(size.width, size.height);
    syncSize();
}

} // namespace eng::ui
