#pragma once
// The platform's half of openURL (UrlOpener.h): hands an already checked link to whatever shows
// links here (xdg-open on the desktop, a new tab in a browser). True when it was handed on.
#include <string>

namespace eng {

bool launchLink(const std::string& url);

} // namespace eng
