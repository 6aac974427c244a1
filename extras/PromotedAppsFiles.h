#pragma once
// The promoted-apps files in the writable folder: the icon cache's file names, and what a
// downloaded catalogue must be before it may replace the cached "apps.plist".
#include <cstddef>
#include <string>
#include <string_view>

namespace promotion {

// An AppID of at most this many characters from [A-Za-z0-9._-] (and not "." or "..") names its
// icon "AppID.png"; any other AppID gets an encoded name.
inline constexpr size_t kMaxPlainIdLength = 200;
// Entries loaded from one catalogue; the maker's shelf holds a few dozen apps, while ten thousand
// froze the our-apps screen for 20 s. Later entries are ignored.
inline constexpr size_t kMaxCatalogueEntries = 500;

// The icon's file name for an AppID: "AppID.png" for a plain id; otherwise "%-" followed by the id
// with every other byte written as %XX (reversible), or "%h" and a 128-bit hash of the id when
// that would be longer than kMaxPlainIdLength. Never contains '/' and is never "." or "..", so
// it cannot leave the folder it is joined to; one AppID always gives the same name.
std::string iconFileName(std::string_view appId);
// The writable folder followed by iconFileName(appId).
std::string iconCachePath(std::string_view appId);

// Whether a downloaded body may replace the cached catalogue: it parses, with the reader the load
// uses, as a property list whose root is an array.
bool isCatalogue(std::string_view body);

} // namespace promotion
