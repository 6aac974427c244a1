/*
 * Maps an AppID to an icon file name in up to three stages: the id itself if isPlainId accepts it,
 * then a percent-encoded form, then a pair of hashes when that form is too long. iconCachePath
 * joins the result to the writable folder. isCatalogue stands apart: it parses the whole body and
 * keeps only the kind of its root.
 */
#include "extras/PromotedAppsFiles.h"

#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"

#include <cstdint>

namespace promotion {

namespace {

bool isPlainByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool isPlainId(std::string_view id) {
    if (id.empty() || id.size() > kMaxPlainIdLength || id == "." || id == "..") return false;
    for (unsigned char c : id)
        if (!isPlainByte(c)) return false;
    return true;
}

uint64_t fnv1a(std::string_view bytes, uint64_t basis) {
    uint64_t h = basis;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

void appendHex(std::string& out, uint64_t value, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        out += kHex[(value >> (4 * i)) & 0xF];
}

} // namespace

std::string iconFileName(std::string_view appId) {
    if (isPlainId(appId)) return std::string(appId) + ".png";
    // '%' is not a plain byte, so an encoded name never equals a plain one.
    std::string name = "%-";
    // For example "a/b" becomes "%-a%2Fb.png", and an empty id becomes "%-.png".
    for (unsigned char c : appId) {
        if (isPlainByte(c)) {
            name += char(c);
        } else {
            name += '%';
            appendHex(name, c, 2);
        }
    }
    // The limit counts the "%-" prefix but not ".png": 66 slashes encode to exactly 200 characters
    // and stay, while 67 make 203 and are hashed.
    if (name.size() > kMaxPlainIdLength) {
        // Two independent 64-bit hashes: only hostile, over-long ids get here.
        name = "%h";
        appendHex(name, fnv1a(appId, 0xcbf29ce484222325ull), 16);
        appendHex(name, fnv1a(appId, 0x84222325cbf29ce4ull), 16);
    }
    return name + ".png";
}

std::string iconCachePath(std::string_view appId) {
    return eng::FileUtils::getInstance().getWritablePath() + iconFileName(appId);
}

bool isCatalogue(std::string_view body) {
    return eng::plist::parse(body).isVector();
}

} // namespace promotion
