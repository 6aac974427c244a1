#include "extras/AppItem.h"

AppItem* AppItem::createAppItem(std::string appId, std::string iconLink, std::string storeLink,
                                std::string name, std::string category, std::string bundleId) {
    // Records live for the whole run: screens keep raw pointers to them in their callbacks.
    return new AppItem{std::move(appId), std::move(iconLink), std::move(storeLink),
                       std::move(name),  std::move(category), std::move(bundleId)};
}
