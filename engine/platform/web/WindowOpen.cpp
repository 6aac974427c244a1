// Links in a browser: a new tab (or the mail program, for mailto), opened by the page.
#include "engine/platform/LinkLauncher.h"

#include <emscripten.h>

EM_JS(int, mt_page_open_link, (const char* url), { return Module.page.openLink(UTF8ToString(url)) ? 1 : 0; });

namespace eng {

bool launchLink(const std::string& url) {
    return mt_page_open_link(url.c_str()) != 0;
}

} // namespace eng
