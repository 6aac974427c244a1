#pragma once
// Asynchronous HTTP over libcurl. Transfers run on one worker thread (a few at a time); every
// completion is delivered on the main thread through MainThreadQueue, in the next frame.
//
// Main thread only: send(), settings, getInstance(), destroyInstance(). The worker never touches
// a request or a response object: it works on plain copies, so the non-atomic reference counts
// are only ever changed on the main thread.
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace eng::network {

class HttpClient {
public:
    struct Settings {
        std::chrono::milliseconds connectTimeout{10'000};
        // From the start of the transfer to the last byte, redirects included.
        std::chrono::milliseconds totalTimeout{30'000};
        // A body larger than this is a failed response, never a truncated success.
        size_t maxBodyBytes = 8u * 1024u * 1024u;
        // Redirects followed before giving up; 0 refuses every redirect.
        long maxRedirects = 5;
    };

    static HttpClient* getInstance();
    // Stops the worker and joins it. Requests not yet completed are dropped: their callbacks are
    // never run, and they are released here. The next getInstance() starts afresh. Also runs at
    // process exit if nobody called it.
    static void destroyInstance();

    // Retains the request until its completion has run on the main thread.
    void send(HttpRequest* request);

    // Applies to requests sent afterwards; requests already sent keep the settings they had.
    void setSettings(const Settings& settings);
    const Settings& getSettings() const;
    void setTimeoutForConnect(int seconds);
    void setTimeoutForRead(int seconds);

    // Requests sent whose completion has not run yet.
    size_t pendingCount() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    ~HttpClient();
    struct Impl;
    friend struct Delivery;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng::network
