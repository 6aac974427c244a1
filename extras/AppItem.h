/*
 * Holds one catalogue entry as plain strings. createAppItem allocates it with new, and deleting an
 * AppItemList frees the pointers, not the records.
 */
#pragma once
// One promoted app of the maker's catalogue.
#include <string>
#include <vector>

class AppItem {
public:
    static AppItem* createAppItem(std::string appId, std::string iconLink, std::string storeLink,
                                  std::string name, std::string category, std::string bundleId);

    std::string appId;
    std::string iconLink;
    std::string storeLink;
    std::string name;
    std::string category;
    std::string bundleId;
};

using AppItemList = std::vector<AppItem*>;
