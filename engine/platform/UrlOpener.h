#pragma once
// Opening a link with the system's handler (the browser, the mail program).
//
// Only well-formed http, https and mailto links are opened; anything else is refused with a
// line on stderr. Where the link goes, in order of precedence:
//   1. the opener installed with setUrlOpenerForTesting();
//   2. when the environment variable MT_URL_LOG names a file, the link is appended to it as one
//      line and nothing is launched (headless and scripted runs);
//   3. in a headless run (LaunchOptions::current().headless) the link is only logged;
//   4. otherwise the platform shows it (LinkLauncher.h): on the desktop xdg-open is started with
//      the link as its only argument (no shell) and not waited for; a browser opens a new tab.
// Main thread only.
#include <functional>
#include <string>

namespace eng {

// True when the link was handed on (for xdg-open: the program started; whether a browser then
// showed it is not known), false when it was refused or could not be handed on.
bool openURL(const std::string& url);

// The check openURL() applies: scheme http, https or mailto (any letter case), http(s) with a
// host, mailto with something after the colon, and no spaces or control characters.
bool isOpenableUrl(const std::string& url);

// Replaces the real opener; an empty function puts the real one back.
void setUrlOpenerForTesting(std::function<bool(const std::string&)> opener);

} // namespace eng
