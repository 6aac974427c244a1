#include "helpers/ScreenRegistry.h"

namespace {

ScreenTable& table() {
    static ScreenTable t;
    return t;
}

eng::Scene* make(ScreenFactory f) {
    if (!f) return nullptr;
    for (const auto& [name, named] : table().named)
        if (named == f) return makeScreen(name, f);
    return f();
}

} // namespace

void installScreens(ScreenTable t) {
    table() = std::move(t);
}

eng::Scene* makeMenuScene(int index) {
    const std::vector<ScreenFactory>& menu = table().menu;
    if (index < 0 || size_t(index) >= menu.size()) return nullptr;
    return make(menu[size_t(index)]);
}

eng::Scene* makeHomeScene() {
    return make(table().home);
}

eng::Scene* makeExtrasScene() {
    return make(table().extras);
}

eng::Scene* makeSceneNamed(const std::string& name) {
    for (const auto& [n, f] : table().named)
        if (name == n) return makeScreen(n, f);
    return nullptr;
}

std::vector<std::string> screenNames() {
    std::vector<std::string> out;
    for (const auto& s : table().named)
        out.push_back(s.first);
    return out;
}

eng::Scene* makeScreen(const std::string& name, ScreenFactory make) {
    if (!make) return nullptr;
    return table().gate ? table().gate(name, make) : make();
}
