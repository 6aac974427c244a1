#pragma once
// One transfer as the HTTP client's backends see it: plain data only, so it may cross threads.
#include "engine/net/HttpClient.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng::network {

struct TransferJob {
    uint64_t id = 0;
    std::string url;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::vector<std::string> headers;
    std::vector<char> body;
    HttpClient::Settings settings;
};

struct TransferResult {
    uint64_t id = 0;
    // The final status, or HttpResponse::kNoResponse when no complete response arrived.
    long code = HttpResponse::kNoResponse;
    std::vector<char> body;
    std::string error;
    // The final response's header lines as (lower-case name, value), after redirects.
    std::vector<std::pair<std::string, std::string>> headers;
};

} // namespace eng::network
