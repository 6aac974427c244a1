#include "engine/net/HttpClient.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/net/TransferWorker.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace eng::network {

HttpRequest* HttpRequest::create() {
    return createAndInit<HttpRequest>();
}

namespace {

// Both only touched on the main thread. The generation tells a completion queued before a
// shutdown from one belonging to the current client.
HttpClient* g_instance = nullptr;
uint64_t g_generation = 0;

bool hasWebScheme(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

} // namespace

struct HttpClient::Impl {
    Settings settings;
    uint64_t nextId = 1;
    // Requests between send() and their completion; holding them here (not in the queued
    // functions) means a dropped completion can never leak or double-release one.
    std::unordered_map<uint64_t, RefPtr<HttpRequest>> inFlight;
    std::unique_ptr<TransferWorker> worker;
};

// Runs on the main thread, from MainThreadQueue.
struct Delivery {
    static void run(uint64_t generation, TransferResult& result) {
        HttpClient* client = g_instance;
        if (!client || generation != g_generation) return;
        auto it = client->impl_->inFlight.find(result.id);
        if (it == client->impl_->inFlight.end()) return;
        RefPtr<HttpRequest> request = std::move(it->second);
        client->impl_->inFlight.erase(it);

        RefPtr<HttpResponse> response(new HttpResponse(request.get()));
        response->release(); // the RefPtr now holds the only reference
        const bool completed = result.code != HttpResponse::kNoResponse;
        response->setResponseCode(result.code);
        response->setSucceed(completed && result.code >= 200 && result.code < 300);
        response->setResponseData(std::move(result.body));
        response->setErrorBuffer(std::move(result.error));
        response->setResponseHeaders(std::move(result.headers));
        // The callback may send again or even destroy the client: touch nothing of it afterwards.
        if (const auto& cb = request->getResponseCallback()) cb(client, response.get());
    }
};

namespace {

void postResult(uint64_t generation, TransferResult&& result) {
    MainThreadQueue::instance().post(
        [generation, r = std::move(result)]() mutable { Delivery::run(generation, r); });
}

} // namespace

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    const uint64_t generation = g_generation;
    impl_->worker = std::make_unique<TransferWorker>(
        [generation](TransferResult&& r) { postResult(generation, std::move(r)); });
}

HttpClient::~HttpClient() {
    impl_->worker.reset(); // joins before the requests go
    impl_->inFlight.clear();
}

HttpClient* HttpClient::getInstance() {
    if (!g_instance) {
        // The worker posts into the queue, so the queue must outlive it: make the queue first and
        // register the stop after it, so the stop runs before the queue is destroyed at exit.
        static const bool stopAtExit = [] {
            MainThreadQueue::instance();
            return std::atexit(&HttpClient::destroyInstance) == 0;
        }();
        (void)stopAtExit;
        g_instance = new HttpClient();
    }
    return g_instance;
}

void HttpClient::destroyInstance() {
    HttpClient* old = g_instance;
    g_instance = nullptr;
    ++g_generation;
    delete old;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    const uint64_t id = impl_->nextId++;
    impl_->inFlight.emplace(id, RefPtr<HttpRequest>(request));

    if (!hasWebScheme(request->getUrl())) {
        // Never reaches the network; still answered in the next frame like any other request.
        TransferResult r;
        r.id = id;
        r.error = "only http and https addresses are fetched";
        postResult(g_generation, std::move(r));
        return;
    }
    TransferJob job;
    job.id = id;
    job.url = request->getUrl();
    job.type = request->getRequestType();
    job.headers = request->getHeaders();
    job.body = request->getRequestData();
    job.settings = impl_->settings;
    if (request->getMaxBodyBytes() > 0)
        job.settings.maxBodyBytes = std::min(job.settings.maxBodyBytes, request->getMaxBodyBytes());
    impl_->worker->enqueue(std::move(job));
}

void HttpClient::setSettings(const Settings& settings) {
    impl_->settings = settings;
}

const HttpClient::Settings& HttpClient::getSettings() const {
    return impl_->settings;
}

void HttpClient::setTimeoutForConnect(int seconds) {
    impl_->settings.connectTimeout = std::chrono::seconds(seconds);
}

void HttpClient::setTimeoutForRead(int seconds) {
    impl_->settings.totalTimeout = std::chrono::seconds(seconds);
}

size_t HttpClient::pendingCount() const {
    return impl_->inFlight.size();
}

} // namespace eng::network
