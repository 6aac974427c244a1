#pragma once
// One HTTP request: what to fetch, and who hears about the result.
#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace eng::network {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    // Born with one reference owned by the caller (release it after send()).
    HttpRequest() = default;
    // Autoreleased variant for callers that do not keep the request.
    static HttpRequest* create();
    bool init() { return true; }

    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& getUrl() const { return url_; }

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    // Each entry is one "Name: value" line.
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // Sent with POST; ignored for GET.
    void setRequestData(const char* data, size_t size) { body_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return body_; }

    // A smaller body cap for this request than the client's (0: the client's setting). A body
    // over it fails the request like any body over the cap.
    void setMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
    size_t getMaxBodyBytes() const { return maxBodyBytes_; }

    void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& getResponseCallback() const { return callback_; }

    // Free-form label for the caller's own bookkeeping.
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }

    // Opaque pointer for the caller; the client never touches it.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

private:
    std::string url_;
    Type type_ = Type::GET;
    std::vector<std::string> headers_;
    std::vector<char> body_;
    Callback callback_;
    std::string tag_;
    void* userData_ = nullptr;
    size_t maxBodyBytes_ = 0;
};

} // namespace eng::network
