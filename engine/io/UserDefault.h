#pragma once
// Persistent key-value settings: a property-list dict in the writable directory
// ("settings.plist"). Reads come from memory; set...ForKey changes memory and flush()
// writes the whole file atomically. A missing or unreadable file gives defaults.
// Main thread only.
#include "engine/base/Value.h"

#include <string>

namespace eng {

class UserDefault {
public:
    static constexpr const char* kFileName = "settings.plist";

    // Created on first use from the file in the writable directory of that moment.
    static UserDefault& getInstance();
    // Flushes pending changes and drops the instance; the next getInstance() reads the
    // file again (tests use it to see what a fresh start sees).
    static void destroyInstance();

    // The default is returned when the key is absent or holds a list or dict; a value of
    // another scalar kind is converted (an integer 0 reads as false, "7" as 7).
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the settings if they changed since the last write; false when that failed
    // (the changes stay in memory and the next flush tries again).
    bool flush();
    const std::string& getFilePath() const { return path_; }

private:
    explicit UserDefault(std::string path);
    const Value* find(const std::string& key) const;
    void set(const std::string& key, Value value);

    std::string path_;
    ValueMap values_;
    bool dirty_ = false;
};

} // namespace eng
