/*
 * Carries the cache validators of a response to a two-line file beside the download and back into
 * request headers. Values pass the same filter when taken from a response and when read from disk,
 * so a damaged file yields empty strings rather than odd header bytes. An empty string stands for
 * a missing validator throughout.
 */
#include "engine/net/HttpValidators.h"

#include "engine/io/FileUtils.h"
#include "engine/net/HttpResponse.h"

#include <filesystem>
#include <fstream>

namespace eng::network {

namespace {

constexpr size_t kMaxValidator = 256;
constexpr const char* kSuffix = ".validators";

std::string plain(const std::string& value) {
    if (value.size() > kMaxValidator) return "";
    // CR and LF fall in the rejected range: either could end a header line early, and LF would
    // also shift the lines of the stored file.
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7E) return "";
    return value;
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

HttpValidators HttpValidators::loadFor(const std::string& cachedFile) {
    if (!FileUtils::getInstance().isFileExist(cachedFile)) return {};
    std::ifstream in(cachedFile + kSuffix);
    HttpValidators v;
    std::getline(in, v.etag);
    std::getline(in, v.lastModified);
    return {plain(v.etag), plain(v.lastModified)};
}

bool HttpValidators::saveFor(const std::string& cachedFile) const {
    const std::string path = cachedFile + kSuffix;
    if (empty()) {
        // Removing a file that is not there sets no error, so having nothing to remove counts as
        // success.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return !ec;
    }
    // The ETag line is written even when empty, because loadFor tells the two values apart by line
    // position alone.
    return FileUtils::getInstance().writeStringToFile(etag + "\n" + lastModified + "\n", path);
}

} // namespace eng::network
