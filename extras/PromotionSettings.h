#pragma once
// Addresses of the maker's promotion server and web pages. Built-in defaults are CMake cache
// variables (MT_PROMOTION_BASE_URL, MT_PROMOTION_VIDEO_LINK, MT_EXTRAS_PAGE_LINK); the host may
// replace them at start-up (applyPromotionSettings). Tests assign them directly.
#include <string>

extern std::string promotionBaseUrl;   // absolute http address whose path ends in "apps/"
extern std::string promotionVideoLink; // the "youtube.php" page at the root of that server
extern std::string extrasPageLink;     // the "extras/" page of the maker's web site

// Takes each address the host sets (NativeHelper::getPromotionSetting) when it is an http or
// https link; anything else is logged and the built-in value stays.
void applyPromotionSettings();

// Headless scripts: "settle [SECONDS]" holds the frame it runs in (real time, 10 s by default)
// until every download started so far, its decoding and its completion are over, so that a run
// on the fixed clock sees the network's results at a fixed frame.
void installPromotionScriptCommand();
