#pragma once
// Validators of a cached download (ETag, Last-Modified), kept beside the cached file as
// "<file>.validators" together with the address they came from, so the next fetch of that address
// can be conditional and a 304 answer costs no body. They belong to the address: a file fetched
// from elsewhere (an icon that moved, two apps sharing one file) sends none.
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

    // The validators stored for the cached file when they were stored for this url; empty when
    // the file, its validators or the url do not match. The stored file is read only when it is
    // a regular file (no symbolic link, pipe or device) of at most a few kilobytes; one written
    // before addresses were kept holds none.
    static HttpValidators loadFor(const std::string& cachedFile, const std::string& url);
    // Stores them beside the file (replaced atomically) with the url they came from; empty
    // validators, or a url that is not plain printable text, remove the stored ones.
    // Any thread: touches only that file.
    bool saveFor(const std::string& cachedFile, const std::string& url) const;
};

} // namespace eng::network
