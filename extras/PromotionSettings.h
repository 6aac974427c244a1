#pragma once
// Addresses of the maker's promotion server and web pages: build settings (CMake cache
// variables), assignable at run time for tests and local demos.
#include <string>

extern std::string promotionBaseUrl;   // absolute http address whose path ends in "apps/"
extern std::string promotionVideoLink; // the "youtube.php" page at the root of that server
extern std::string extrasPageLink;     // the "extras/" page of the maker's web site
