#pragma once
#include <string>

// The resource root when none is given: <prefix>/share/music-toy beside an installed library,
// otherwise the build's own resource tree.
std::string defaultResourceDir();
