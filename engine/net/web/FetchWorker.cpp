#include "engine/net/web/FetchWorker.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <unordered_map>

EM_JS(void, mt_page_fetch,
      (int token, double id, const char* url, int post, const char* headers, const char* body, int bodySize,
       double timeoutMs, double maxBytes, int maxRedirects),
      {
          Module.page.fetch(token, id, url, post, headers, body, bodySize, timeoutMs, maxBytes, maxRedirects);
      });
EM_JS(void, mt_page_fetch_abort, (int token), { Module.page.fetchAbort(token); });

namespace eng::network {

namespace {
int g_nextToken = 1;
std::unordered_map<int, FetchWorker*> g_workers;
} // namespace

FetchWorker::FetchWorker(Finished finished) : finished_(std::move(finished)), token_(g_nextToken++) {
    g_workers[token_] = this;
}

FetchWorker::~FetchWorker() {
    g_workers.erase(token_);
    mt_page_fetch_abort(token_);
}

void FetchWorker::enqueue(TransferJob job) {
    std::string headers;
    for (const std::string& h : job.headers)
        headers += h + "\n";
    mt_page_fetch(token_, double(job.id), job.url.c_str(), job.type == HttpRequest::Type::POST ? 1 : 0,
                  headers.c_str(), job.body.data(), int(job.body.size()),
                  double(job.settings.totalTimeout.count()), double(job.settings.maxBodyBytes),
                  int(job.settings.maxRedirects));
}

void FetchWorker::done(int token, double id, int code, char* body, int size, const char* headers,
                       const char* error) {
    auto it = g_workers.find(token);
    if (it == g_workers.end()) {
        std::free(body);
        return;
    }
    TransferResult r;
    r.id = uint64_t(id);
    r.code = code;
    if (body && size > 0) r.body.assign(body, body + size);
    std::free(body);
    r.error = error ? error : "";
    std::istringstream lines(headers ? headers : "");
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        const size_t start = line.find_first_not_of(' ', colon + 1);
        r.headers.emplace_back(std::move(name), start == std::string::npos ? "" : line.substr(start));
    }
    it->second->finished_(std::move(r));
}

} // namespace eng::network

extern "C" EMSCRIPTEN_KEEPALIVE void mt_fetch_done(int token, double id, int code, char* body, int size,
                                                   const char* headers, const char* error) {
    eng::network::FetchWorker::done(token, id, code, body, size, headers, error);
}
