#include "engine/net/HttpValidators.h"

#include "engine/io/FileUtils.h"
#include "engine/net/HttpResponse.h"

#include <filesystem>
#include <sstream>

namespace eng::network {

namespace {

constexpr size_t kMaxValidator = 256;
constexpr size_t kMaxUrl = 4096;
// Two validators, an address and their line ends.
constexpr size_t kMaxStoredBytes = 2 * kMaxValidator + kMaxUrl + 3;
constexpr const char* kSuffix = ".validators";

bool isPlain(const std::string& value, size_t limit) {
    if (value.size() > limit) return false;
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string plain(const std::string& value) {
    return isPlain(value, kMaxValidator) ? value : "";
}

} // namespace

std::vector<std::string> HttpValidators::conditionalHeaders() const {
    std::vector<std::string> lines;
    if (!etag.empty()) lines.push_back("If-None-Match: " + etag);
    if (!lastModified.empty()) lines.push_back("If-Modified-Since: " + lastModified);
    return lines;
}

HttpValidators HttpValidators::fromResponse(const HttpResponse& response) {
    return {plain(response.getResponseHeader("ETag")), plain(response.getResponseHeader("Last-Modified"))};
}

HttpValidators HttpValidators::loadFor(const std::string& cachedFile, const std::string& url) {
    if (url.empty() || !FileUtils::getInstance().isFileExist(cachedFile)) return {};
    std::string stored;
    if (!FileUtils::readRegularFile(cachedFile + kSuffix, kMaxStoredBytes, stored, false)) return {};
    std::istringstream in(stored);
    HttpValidators v;
    std::string storedUrl;
    std::getline(in, v.etag);
    std::getline(in, v.lastModified);
    std::getline(in, storedUrl);
    if (storedUrl != url) return {};
    return {plain(v.etag), plain(v.lastModified)};
}

bool HttpValidators::saveFor(const std::string& cachedFile, const std::string& url) const {
    const std::string path = cachedFile + kSuffix;
    if (empty() || url.empty() || !isPlain(url, kMaxUrl)) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return !ec;
    }
    return FileUtils::getInstance().writeStringToFile(etag + "\n" + lastModified + "\n" + url + "\n", path);
}

} // namespace eng::network
