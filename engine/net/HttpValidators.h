#pragma once
// Validators of a cached download (ETag, Last-Modified), kept beside the cached file as
// "<file>.validators", so the next fetch can be conditional and a 304 answer costs no body.
#include <string>
#include <vector>

namespace eng::network {

class HttpResponse;

struct HttpValidators {
    std::string etag;
    std::string lastModified;

    bool empty() const { return etag.empty() && lastModified.empty(); }
    // "If-None-Match" / "If-Modified-Since" lines for a request; none when empty.
    std::vector<std::string> conditionalHeaders() const;

    // From a response; a value that is not plain printable text of at most 256 bytes is dropped,
    // since it would be sent back as a header.
    static HttpValidators fromResponse(const HttpResponse& response);

    // The validators stored for the cached file; empty when the file or its validators are missing.
    static HttpValidators loadFor(const std::string& cachedFile);
    // Stores them beside the file (replaced atomically); empty validators remove the stored ones.
    // Any thread: touches only that file.
    bool saveFor(const std::string& cachedFile) const;
};

} // namespace eng::network
