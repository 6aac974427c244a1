#include "engine/io/ComingFiles.h"

#include "engine/io/FileUtils.h"

#include <unordered_set>

namespace eng {

namespace {

struct State {
    std::unordered_set<std::string> announced;
    std::vector<std::function<void()>> listeners;
};

State& state() {
    static State s;
    return s;
}

} // namespace

void ComingFiles::announce(const std::vector<std::string>& fullPaths) {
    state().announced.insert(fullPaths.begin(), fullPaths.end());
}

bool ComingFiles::isComing(const std::string& name) {
    if (state().announced.empty() || name.empty()) return false;
    FileUtils& files = FileUtils::getInstance();
    // At twice the density a picture may come only in its density's folder.
    if (!files.fullPathForPicture(name).empty()) return false;
    std::vector<std::string> dirs = files.getSearchPaths();
    dirs.push_back(files.getResourceRoot());
    const int density = files.getPictureDensity();
    const std::string folder = density > 1 ? std::to_string(density) + "x/" : std::string();
    for (const std::string& dir : dirs) {
        if (state().announced.count(dir + name)) return true;
        if (!folder.empty() && state().announced.count(dir + folder + name)) return true;
    }
    return false;
}

void ComingFiles::arrived() {
    // A listener may add another one.
    const std::vector<std::function<void()>> listeners = state().listeners;
    for (const auto& listener : listeners)
        listener();
}

void ComingFiles::onArrival(std::function<void()> listener) {
    state().listeners.push_back(std::move(listener));
}

void ComingFiles::reset() {
    state() = State();
}

} // namespace eng
