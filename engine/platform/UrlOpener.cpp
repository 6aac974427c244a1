#include "engine/platform/UrlOpener.h"

#include "engine/platform/LaunchOptions.h"
#include "engine/platform/LinkLauncher.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace eng {

namespace {

std::function<bool(const std::string&)>& testOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

// Stands in for the engine's debug log until there is one; only this function writes.
void logLine(const std::string& text) {
    std::fprintf(stderr, "[url] %s\n", text.c_str());
}

// Refused links come from outside: show their bytes without letting them drive the terminal.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool appendToLog(const char* file, const std::string& url) {
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        logLine(std::string("cannot append to ") + file + ": " + std::strerror(errno));
        return false;
    }
    const std::string line = url + "\n";
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return ok;
}

} // namespace

bool isOpenableUrl(const std::string& url) {
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }))
        return false;
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return false;
        c = static_cast<char>(std::tolower(u));
    }
    const std::string rest = url.substr(colon + 1);
    if (scheme == "mailto") return !rest.empty();
    if (scheme != "http" && scheme != "https") return false;
    if (rest.rfind("//", 0) != 0) return false;
    const std::string authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        return close != std::string::npos && close > 1;
    }
    host = host.substr(0, host.find(':'));
    return !host.empty();
}

bool openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        logLine("refused to open \"" + printable(url) + "\": only http, https and mailto links are opened");
        return false;
    }
    if (const auto& opener = testOpener()) return opener(url);
    if (const char* file = std::getenv("MT_URL_LOG"); file && *file) return appendToLog(file, url);
    // Nobody sits at a headless run: a browser or mail program would open on someone's desktop
    // (or fail) for nothing. The link is logged instead, as the host does with its own links.
    if (LaunchOptions::current().headless) {
        logLine("headless run, not opening " + url);
        return true;
    }
    return launchLink(url);
}

void setUrlOpenerForTesting(std::function<bool(const std::string&)> opener) {
    testOpener() = std::move(opener);
}

} // namespace eng
