#include "helpers/NodeHelpers.h"

#include "engine/io/FileUtils.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {
template <class T> std::string streamed(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

std::string to_str(int value) {
    return streamed(value);
}
std::string to_str(long value) {
    return streamed(value);
}
std::string to_str(float value) {
    return streamed(value);
}
std::string to_str(double value) {
    return streamed(value);
}

// Parsing stops at the first character that does not fit: "12abc" gives 12 and "abc" gives 0, with
// no error reported.
int from_str_to_int(const std::string& text) {
    return std::atoi(text.c_str());
}
long from_str_to_long(const std::string& text) {
    return std::atol(text.c_str());
}
double from_str_to_double(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}
float from_str_to_float(const std::string& text) {
    return float(std::strtod(text.c_str(), nullptr));
}

bool isSpriteTouched(eng::Touch* touch, eng::Event*, eng::Node* node) {
    return answersAt(node, touch->getLocation());
}

bool answersAt(eng::Node* node, eng::Vec2 world) {
    eng::Vec2 local = node->convertToNodeSpace(world);
    const eng::Size& s = node->getContentSize();
    if (!eng::Rect(0, 0, s.width, s.height).containsPoint(local)) return false;
    // A key's frame carries the rectangles its picture is drawn in: its empty corners stay quiet.
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    const eng::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    if (!frame || frame->getHitRects().empty()) return true;
    if (sprite->isFlippedX()) local.x = s.width - local.x;
    for (const eng::Rect& r : frame->getHitRects())
        if (r.containsPoint(local)) return true;
    return false;
}

void lookAt(eng::Node* node, eng::Vec2 centre, eng::Vec2 target, float distance) {
    // When target equals centre, atan2 gives 0 and the node lands to the right of centre at the
    // full distance.
    float theta = std::atan2(target.y - centre.y, target.x - centre.x);
    node->setPosition(centre.x + distance * std::cos(theta), centre.y + distance * std::sin(theta));
}

void translateNode(eng::Node* node, eng::Vec2 delta) {
    node->setPosition(node->getPosition() + delta);
}

// Returns null when the file is missing or cannot be renamed. After a successful rename the old
// path no longer exists, even when removeAfter is false.
eng::Sprite* forceLoadSprite(const std::string& path, bool removeAfter) {
    auto* files = &eng::FileUtils::getInstance();
    if (!files->isFileExist(path)) return nullptr;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is sought in the file part alone, so one in a folder name is not taken for an
    // extension: "a.b/c" has none.
    size_t dot = file.rfind('.');
    std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : file.substr(dot);
    std::string newName = base + "_" + std::to_string(long(std::time(nullptr))) + ext;
    if (!files->renameFile(dir + file, dir + newName)) return nullptr;
    eng::Sprite* sprite = eng::Sprite::create(dir + newName);
    if (removeAfter) files->removeFile(dir + newName);
    return sprite;
}
