#include "engine/io/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"

#include <memory>

namespace eng {

namespace {
std::unique_ptr<UserDefault>& slot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}
} // namespace

UserDefault& UserDefault::getInstance() {
    auto& s = slot();
    if (!s) s.reset(new UserDefault(FileUtils::getInstance().getWritablePath() + kFileName));
    return *s;
}

void UserDefault::destroyInstance() {
    auto& s = slot();
    if (s) s->flush();
    s.reset();
}

UserDefault::UserDefault(std::string path) : path_(std::move(path)) {
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(path_)) return;
    std::string error;
    values_ = plist::parseMap(files.getStringFromFile(path_), &error);
    if (!error.empty()) warn("settings: ignoring %s (%s); using defaults", path_.c_str(), error.c_str());
}

// Null tells the getters to use their default. The pointer refers into values_, so it is used at
// once and not kept across a change.
const Value* UserDefault::find(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.isNull() || it->second.isVector() || it->second.isMap())
        return nullptr;
    return &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    const Value* v = find(key);
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    const Value* v = find(key);
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Storing an equal value leaves dirty_ alone, so flush() does not rewrite the file for
    // nothing.
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, Value(value));
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, Value(value));
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, Value(value));
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, Value(value));
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Value(value));
}

void UserDefault::deleteValueForKey(const std::string& key) {
    // Erasing an absent key is no change and causes no write.
    if (values_.erase(key) > 0) dirty_ = true;
}

bool UserDefault::flush() {
    if (!dirty_) return true;
    if (!FileUtils::getInstance().writeStringToFile(plist::write(Value(values_)), path_)) return false;
    // Reached only after a successful write, so a failed one is tried again by the next flush().
    dirty_ = false;
    return true;
}

} // namespace eng
