#pragma once
// The outcome of one request, handed to its callback on the main thread.
#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::network {

class HttpResponse : public Ref {
public:
    // Response code when no complete HTTP response arrived (refused, unreachable, timed out,
    // body over the cap, redirect limit, forbidden scheme).
    static constexpr long kNoResponse = -1;

    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    HttpRequest* getHttpRequest() const { return request_.get(); }

    // True only for a complete transfer with a 2xx status.
    bool isSucceed() const { return succeed_; }
    // The final status after redirects, or kNoResponse.
    long getResponseCode() const { return code_; }
    // The whole body; empty whenever the code is kNoResponse.
    const std::vector<char>& getResponseData() const { return body_; }
    std::string getResponseDataString() const { return std::string(body_.begin(), body_.end()); }
    // The value of a header of the final response (name in any case), "" when absent.
    std::string getResponseHeader(std::string_view name) const {
        for (const auto& [n, v] : headers_)
            if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                    return a == std::tolower(static_cast<unsigned char>(b));
                }))
                return v;
        return "";
    }
    void setResponseHeaders(std::vector<std::pair<std::string, std::string>> headers) {
        headers_ = std::move(headers);
    }
    // Why the request failed; empty on success and for plain HTTP error statuses.
    const std::string& getErrorBuffer() const { return error_; }

    void setSucceed(bool ok) { succeed_ = ok; }
    void setResponseCode(long code) { code_ = code; }
    void setResponseData(std::vector<char> body) { body_ = std::move(body); }
    void setErrorBuffer(std::string error) { error_ = std::move(error); }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = kNoResponse;
    std::vector<char> body_;
    std::vector<std::pair<std::string, std::string>> headers_; // names in lower case
    std::string error_;
};

} // namespace eng::network
