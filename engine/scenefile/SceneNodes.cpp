// The node part of a scene file: one JSON object per node, checked key by key.
#include "engine/scene/Sprite.h"
#include "engine/scenefile/SceneParse.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <cstdio>

namespace eng::scenefile {

namespace {

// Keys accepted on every node type. buildNode passes them to checkKeys together with the list of
// the node's own type, so a new key needs an entry in one of these lists as well as code that
// reads it.
const std::initializer_list<const char*> kCommonKeys = {"type",    "name",  "tag",      "position", "anchor",
                                                        "size",    "scale", "rotation", "visible",  "z",
                                                        "opacity", "color", "children"};
const std::initializer_list<const char*> kSpriteKeys = {"frame", "image"};
const std::initializer_list<const char*> kButtonKeys = {"normal", "pressed", "disabled", "images"};
const std::initializer_list<const char*> kTextKeys = {"text",      "font",   "fontSize",
                                                      "textColor", "hAlign", "vAlign"};
const std::initializer_list<const char*> kScrollKeys = {"innerSize", "direction", "bounce"};

// A key's value, or null when absent.
const Json* find(const Json& obj, const char* k) {
    // The pointer refers into obj itself, so it is usable only while obj exists and is not
    // modified.
    auto it = obj.find(k);
    return it == obj.end() ? nullptr : &*it;
}

// One of the given words; fails naming them.
bool readChoice(Context& c, const Json& v, const std::string& place, std::initializer_list<const char*> words,
                int& out) {
    std::string s;
    if (!readString(c, v, place, s)) return false;
    // The result is the word's position in the list, which callers use as an index, so the order
    // of words at each call matters. On failure out keeps its old value.
    int i = 0;
    std::string list;
    for (const char* w : words) {
        if (s == w) {
            out = i;
            return true;
        }
        // Collects the words tried so far, separated by commas, so that a mismatch can report the
        // full list.
        list += (i ? ", " : "") + std::string(w);
        ++i;
    }
    return c.fail(place, "expected one of " + list + ", got \"" + s + "\"");
}

// Null means that the file is wrong: both keys given, or a value that is not a string. Missing art
// is not an error, and a sprite with neither key is simply created empty.
Sprite* makeSprite(Context& c, const Json& v, const std::string& place) {
    const Json* frame = find(v, "frame");
    const Json* image = find(v, "image");
    if (frame && image) {
        c.fail(key(place, "image"), "a sprite has either frame or image");
        return nullptr;
    }
    std::string name;
    Sprite* s = nullptr;
    if (frame) {
        if (!readString(c, *frame, key(place, "frame"), name)) return nullptr;
        // Both lookups return null for unknown art, which leads to the fallback below.
        s = Sprite::createWithSpriteFrameName(name);
    } else if (image) {
        if (!readString(c, *image, key(place, "image"), name)) return nullptr;
        s = Sprite::create(name);
    }
    if (!s) {
        // Art that is not there yet leaves an empty sprite of the file's size, so layout still works.
        if (frame || image)
            std::fprintf(stderr, "SceneReader: %s: %s: %s \"%s\" not found, sprite left empty\n",
                         c.file.c_str(), place.c_str(), frame ? "frame" : "image", name.c_str());
        s = Sprite::create();
    }
    return s;
}

// Without an images key the names refer to sheet frames; "file" makes them image files. The choice
// covers all three pictures at once.
ui::Button* makeButton(Context& c, const Json& v, const std::string& place) {
    ui::TextureResType type = ui::TextureResType::PLIST;
    if (const Json* images = find(v, "images")) {
        int which = 0;
        if (!readChoice(c, *images, key(place, "images"), {"frames", "file"}, which)) return nullptr;
        if (which == 1) type = ui::TextureResType::LOCAL;
    }
    // A picture that is not given keeps an empty name, which is still passed on to loadTextures.
    std::string names[3];
    const char* keys[3] = {"normal", "pressed", "disabled"};
    for (int i = 0; i < 3; ++i)
        if (const Json* n = find(v, keys[i]))
            if (!readString(c, *n, key(place, keys[i]), names[i])) return nullptr;
    ui::Button* b = ui::Button::create();
    b->loadTextures(names[0], names[1], names[2], type);
    return b;
}

// Every value is read and checked before the text is created, so a bad key returns null with
// nothing built. The initial values are the defaults for absent keys.
ui::Text* makeText(Context& c, const Json& v, const std::string& place) {
    std::string text, font = "Arial";
    float size = 20;
    Color4B color = Color4B::WHITE;
    // Index 0 is the first word of each list below, so text is left and top aligned unless the
    // file says otherwise.
    int h = 0, vv = 0;
    if (const Json* x = find(v, "text"); x && !readString(c, *x, key(place, "text"), text)) return nullptr;
    if (const Json* x = find(v, "font"); x && !readString(c, *x, key(place, "font"), font)) return nullptr;
    if (const Json* x = find(v, "fontSize")) {
        if (!readNumber(c, *x, key(place, "fontSize"), size)) return nullptr;
        // Zero is refused, while 1000 itself is still accepted.
        if (size <= 0 || size > 1000) {
            c.fail(key(place, "fontSize"), "expected a size from 0 to 1000");
            return nullptr;
        }
    }
    // Text colour is read with 4 and its alpha is kept, unlike the node colour in applyCommon,
    // which is read with 3.
    if (const Json* x = find(v, "textColor"); x && !readColor(c, *x, key(place, "textColor"), 4, color))
        return nullptr;
    if (const Json* x = find(v, "hAlign");
        x && !readChoice(c, *x, key(place, "hAlign"), {"left", "center", "right"}, h))
        return nullptr;
    if (const Json* x = find(v, "vAlign");
        x && !readChoice(c, *x, key(place, "vAlign"), {"top", "center", "bottom"}, vv))
        return nullptr;
    ui::Text* t = ui::Text::create(text, font, size);
    t->setTextColor(color);
    // The word index is cast straight to the enum, so the words in the hAlign and vAlign lists
    // must stay in the order of the enum values.
    t->setTextHorizontalAlignment(TextHAlignment(h));
    t->setTextVerticalAlignment(TextVAlignment(vv));
    return t;
}

// Runs after applyCommon, so the view already has its own size when the inner size is set. An
// absent key leaves the view's setting as it was created.
bool applyScroll(Context& c, const Json& v, const std::string& place, ui::ScrollView& sv) {
    if (const Json* x = find(v, "innerSize")) {
        Vec2 s;
        if (!readPair(c, *x, key(place, "innerSize"), "w, h", s)) return false;
        if (s.x < 0 || s.y < 0) return c.fail(key(place, "innerSize"), "expected sizes of 0 or more");
        sv.setInnerContainerSize({s.x, s.y});
    }
    if (const Json* x = find(v, "direction")) {
        int d = 0;
        if (!readChoice(c, *x, key(place, "direction"), {"vertical", "horizontal", "both", "none"}, d))
            return false;
        // This table ties each word to its direction by position: "both" is index 2 and picks
        // BOTH. The words therefore do not depend on the enum's numbering, but the two lists must
        // be changed together.
        const ui::ScrollView::Direction dirs[] = {
            ui::ScrollView::Direction::VERTICAL, ui::ScrollView::Direction::HORIZONTAL,
            ui::ScrollView::Direction::BOTH, ui::ScrollView::Direction::NONE};
        sv.setDirection(dirs[d]);
    }
    if (const Json* x = find(v, "bounce")) {
        bool b = false;
        if (!readBool(c, *x, key(place, "bounce"), b)) return false;
        sv.setBounceEnabled(b);
    }
    return true;
}

// Applies the keys that any node may have; absent ones leave the node's own defaults. It stops at
// the first bad value with the earlier ones already set, which does no harm because buildNode then
// gives up the node. The text argument is non-null only for text nodes.
bool applyCommon(Context& c, const Json& v, const std::string& place, Node& n, ui::Text* text) {
    if (const Json* x = find(v, "name")) {
        std::string s;
        if (!readString(c, *x, key(place, "name"), s)) return false;
        n.setName(s);
    }
    if (const Json* x = find(v, "tag")) {
        int t = 0;
        if (!readInt(c, *x, key(place, "tag"), t)) return false;
        n.setTag(t);
    }
    if (const Json* x = find(v, "anchor")) {
        Vec2 a;
        if (!readPair(c, *x, key(place, "anchor"), "ax, ay", a)) return false;
        n.setAnchorPoint(a);
    }
    if (const Json* x = find(v, "size")) {
        Vec2 s;
        if (!readPair(c, *x, key(place, "size"), "w, h", s)) return false;
        // Both components are checked before either is used; 0 is allowed.
        if (s.x < 0 || s.y < 0) return c.fail(key(place, "size"), "expected sizes of 0 or more");
        if (text)
            text->setTextAreaSize({s.x, s.y}); // a text's size is its text box
        else
            n.setContentSize({s.x, s.y});
    }
    if (const Json* x = find(v, "position")) {
        Vec2 p;
        if (!readPair(c, *x, key(place, "position"), "x, y", p)) return false;
        n.setPosition(p);
    }
    if (const Json* x = find(v, "scale")) {
        Vec2 s;
        if (!readScale(c, *x, key(place, "scale"), s)) return false;
        n.setScale(s.x, s.y);
    }
    if (const Json* x = find(v, "rotation")) {
        float r = 0;
        if (!readNumber(c, *x, key(place, "rotation"), r)) return false;
        n.setRotation(r);
    }
    if (const Json* x = find(v, "visible")) {
        bool b = true;
        if (!readBool(c, *x, key(place, "visible"), b)) return false;
        n.setVisible(b);
    }
    if (const Json* x = find(v, "z")) {
        int z = 0;
        if (!readInt(c, *x, key(place, "z"), z)) return false;
        n.setLocalZOrder(z);
    }
    if (const Json* x = find(v, "opacity")) {
        int o = 255;
        if (!readInt(c, *x, key(place, "opacity"), o)) return false;
        // The range is checked on the int, because the cast below would wrap: 256 would turn into
        // 0, fully transparent.
        if (o < 0 || o > 255) return c.fail(key(place, "opacity"), "expected 0 to 255");
        n.setOpacity(uint8_t(o));
    }
    if (const Json* x = find(v, "color")) {
        Color4B col;
        if (!readColor(c, *x, key(place, "color"), 3, col)) return false;
        // Only red, green and blue are used here; a node's transparency comes from the opacity
        // key.
        n.setColor({col.r, col.g, col.b});
    }
    return true;
}

} // namespace

// Builds one node and, by recursion, its whole subtree. Null means failure, with the reason
// already reported through the context, so callers just pass it upwards. The place string grows
// with each level and tells messages which node is meant.
Node* buildNode(Context& c, const Json& v, const std::string& place, int depth) {
    // Checked before anything else, so deeply nested input ends in an error instead of exhausting
    // the stack. A node exactly at the limit is still built.
    if (depth > SceneReader::kMaxDepth) {
        c.fail(place, "nodes nested too deeply");
        return nullptr;
    }
    if (!v.is_object()) {
        c.fail(place, "expected a node object");
        return nullptr;
    }
    const Json* typeValue = find(v, "type");
    if (!typeValue) {
        c.fail(key(place, "type"), "missing");
        return nullptr;
    }
    int type = 0;
    // The position in this list drives both the key table and the switch: "button" gives 2, which
    // selects kButtonKeys and case 2. A new type has to be added at the same position in all
    // three.
    if (!readChoice(c, *typeValue, key(place, "type"), {"node", "sprite", "button", "text", "scrollview"},
                    type))
        return nullptr;
    static const std::initializer_list<const char*> kNone = {};
    const std::initializer_list<const char*>* own[] = {&kNone, &kSpriteKeys, &kButtonKeys, &kTextKeys,
                                                       &kScrollKeys};
    // Keys are checked before the node is created, and against this type only, so fontSize on a
    // sprite is not among the accepted ones.
    if (!checkKeys(c, v, place, {kCommonKeys, *own[type]})) return nullptr;

    Node* node = nullptr;
    // These keep the concrete type next to the plain node pointer, for the steps that treat texts
    // and scroll views differently; for other types they stay null.
    ui::Text* text = nullptr;
    ui::ScrollView* scroll = nullptr;
    switch (type) {
    case 0:
        node = Node::create();
        break;
    case 1:
        node = makeSprite(c, v, place);
        break;
    case 2:
        node = makeButton(c, v, place);
        break;
    case 3:
        node = text = makeText(c, v, place);
        break;
    case 4:
        node = scroll = ui::ScrollView::create();
        break;
    }
    // A maker that returned null has already reported its error, so nothing is added here.
    if (!node || !applyCommon(c, v, place, *node, text)) return nullptr;
    if (scroll && !applyScroll(c, v, place, *scroll)) return nullptr;

    if (const Json* kids = find(v, "children")) {
        std::string kidsPlace = key(place, "children");
        if (!kids->is_array()) {
            c.fail(kidsPlace, "expected an array of nodes");
            return nullptr;
        }
        for (size_t i = 0; i < kids->size(); ++i) {
            // The child comes back complete with its own children before it is attached. One bad
            // descendant makes the whole build fail, not just its branch.
            Node* child = buildNode(c, (*kids)[i], index(kidsPlace, i), depth + 1);
            if (!child) return nullptr; // the partial tree is autoreleased
            // Children are added in file order.
            node->addChild(child);
        }
    }
    return node;
}

} // namespace eng::scenefile
