// The HTTP client against a real server on 127.0.0.1.
#include "engine/base/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpValidators.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using eng::MainThreadQueue;
using eng::network::HttpClient;
using eng::network::HttpRequest;
using eng::network::HttpResponse;

namespace {

constexpr size_t kTestCap = 4096;

struct Outcome {
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadQueue::instance().clear();
        liveAtStart_ = eng::Ref::liveCount();
        server_.Get("/ok", [](const auto&, auto& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/missing", [](const auto&, auto& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Post("/echo", [](const auto& req, auto& res) {
            res.set_content(req.get_header_value("X-Kind") + ":" + req.body, "text/plain");
        });
        server_.Get("/slow", [this](const auto&, auto& res) {
            hits_++;
            // Holds the answer back until the test is over, so only the client's time-out ends it.
            while (!releaseSlow_)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("late", "text/plain");
        });
        server_.Get("/big", [](const auto&, auto& res) {
            res.set_content(std::string(kTestCap + 1, 'x'), "text/plain");
        });
        server_.Get("/bigchunked", [](const auto&, auto& res) {
            // No Content-Length: the cap has to be enforced while the body streams in.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset > 3 * kTestCap) {
                    sink.done();
                    return true;
                }
                std::string chunk(1000, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.Get("/exact", [](const auto&, auto& res) {
            res.set_content(std::string(kTestCap, 'z'), "text/plain");
        });
        server_.Get(R"(/hop/(\d+))", [](const auto& req, auto& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) return res.set_content("arrived", "text/plain");
            res.set_redirect("/hop/" + std::to_string(left - 1));
        });
        server_.Get("/to-file", [](const auto&, auto& res) { res.set_redirect("file:///etc/passwd"); });
        server_.Get("/to-ftp", [this](const auto&, auto& res) {
            res.set_redirect("ftp://127.0.0.1:" + std::to_string(port_) + "/x");
        });
        server_.Get("/count", [this](const auto&, auto& res) {
            hits_++;
            res.set_content("counted", "text/plain");
        });
        server_.Get("/tagged", [](const auto& req, auto& res) {
            if (req.get_header_value("If-None-Match") == "\"v1\"") {
                res.status = 304;
                return;
            }
            res.set_header("ETag", "\"v1\"");
            res.set_header("Last-Modified", "Thu, 24 Dec 2026 03:00:00 GMT");
            res.set_content("fresh", "text/plain");
        });
        server_.Get("/to-tagged", [](const auto&, auto& res) {
            res.set_header("ETag", "\"of-the-redirect\"");
            res.set_redirect("/tagged");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        HttpClient::Settings s;
        s.maxBodyBytes = kTestCap;
        HttpClient::getInstance()->setSettings(s);
    }

    void TearDown() override {
        HttpClient::destroyInstance();
        MainThreadQueue::instance().runPending();
        releaseSlow_ = true;
        server_.stop();
        serverThread_.join();
        EXPECT_EQ(eng::Ref::liveCount(), liveAtStart_) << "requests or responses leaked";
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Sends one request and runs frames until its completion has been delivered.
    Outcome fetch(const std::string& address, HttpRequest::Type type = HttpRequest::Type::GET,
                  const std::string& body = {}) {
        std::optional<Outcome> out;
        auto* req = new HttpRequest();
        req->setUrl(address);
        req->setRequestType(type);
        req->setTag("t1");
        req->setHeaders({"X-Kind: note"});
        req->setRequestData(body.data(), body.size());
        req->setResponseCallback([&out](HttpClient* client, HttpResponse* r) {
            EXPECT_EQ(client, HttpClient::getInstance());
            out = Outcome{r->isSucceed(), r->getResponseCode(), r->getResponseDataString(),
                          r->getErrorBuffer(), r->getHttpRequest()->getTag()};
        });
        HttpClient::getInstance()->send(req);
        req->release(); // the client keeps it alive on its own
        runFramesUntil([&] { return out.has_value(); });
        return out.value_or(Outcome{});
    }

    template <class Pred> void runFramesUntil(Pred done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            MainThreadQueue::instance().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done()) << "no completion delivered";
    }

    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
    std::atomic<bool> releaseSlow_{false};
    std::atomic<int> hits_{0};
    int64_t liveAtStart_ = 0;
};

struct Case {
    const char* name;
    std::string path; // appended to the server's address unless it has a scheme
    HttpClient::Settings settings;
    bool succeed;
    long code;
    std::string body;
    std::string errorContains;
};

HttpClient::Settings with(void (*tweak)(HttpClient::Settings&)) {
    HttpClient::Settings s;
    s.maxBodyBytes = kTestCap;
    if (tweak) tweak(s);
    return s;
}

TEST_F(HttpClientTest, OutcomesTable) {
    const long none = HttpResponse::kNoResponse;
    const Case cases[] = {
        {"ok", "/ok", with(nullptr), true, 200, "hello", ""},
        {"not found keeps status and body", "/missing", with(nullptr), false, 404, "nope", ""},
        {"body exactly at the cap", "/exact", with(nullptr), true, 200, std::string(kTestCap, 'z'), ""},
        {"body over the cap", "/big", with(nullptr), false, none, "", "larger than"},
        {"streamed body over the cap", "/bigchunked", with(nullptr), false, none, "", "larger than"},
        {"redirects within the limit", "/hop/5", with(nullptr), true, 200, "arrived", ""},
        {"redirects over the limit", "/hop/6", with(nullptr), false, none, "", "redirects"},
        {"no redirects allowed", "/hop/1", with([](auto& s) { s.maxRedirects = 0; }), false, none, "",
         "redirects"},
        {"redirect to file refused", "/to-file", with(nullptr), false, none, "", "\"file\" not supported"},
        {"redirect to ftp refused", "/to-ftp", with(nullptr), false, none, "", "\"ftp\" not supported"},
        {"slow server past the time-out", "/slow",
         with([](auto& s) { s.totalTimeout = std::chrono::milliseconds(200); }), false, none, "",
         "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient::getInstance()->setSettings(c.settings);
        const Outcome o = fetch(url(c.path));
        EXPECT_EQ(o.succeed, c.succeed);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.body, c.body);
        EXPECT_NE(o.error.find(c.errorContains), std::string::npos) << o.error;
        if (!c.succeed && c.code == none) {
            EXPECT_FALSE(o.error.empty());
        }
        EXPECT_EQ(o.tag, "t1");
    }
}

TEST_F(HttpClientTest, PostSendsHeadersAndBody) {
    const Outcome o = fetch(url("/echo"), HttpRequest::Type::POST, "do re mi");
    EXPECT_TRUE(o.succeed);
    EXPECT_EQ(o.body, "note:do re mi");
}

TEST_F(HttpClientTest, NoServerListening) {
    // Take a free port, then close it again: nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(fd);
    const Outcome o = fetch("http://127.0.0.1:" + std::to_string(port) + "/ok");
    EXPECT_FALSE(o.succeed);
    EXPECT_EQ(o.code, HttpResponse::kNoResponse);
    EXPECT_FALSE(o.error.empty());
}

TEST_F(HttpClientTest, OtherSchemesFailWithoutTouchingTheNetwork) {
    const std::string port = std::to_string(port_);
    for (const std::string& address : std::vector<std::string>{
             "file:///etc/passwd", "ftp://127.0.0.1:" + port + "/count",
             "gopher://127.0.0.1:" + port + "/count", "127.0.0.1:" + port + "/count", ""}) {
        SCOPED_TRACE(address);
        const Outcome o = fetch(address);
        EXPECT_FALSE(o.succeed);
        EXPECT_EQ(o.code, HttpResponse::kNoResponse);
        EXPECT_TRUE(o.body.empty());
        EXPECT_FALSE(o.error.empty());
    }
    EXPECT_EQ(hits_, 0);
    EXPECT_TRUE(fetch("HTTP://127.0.0.1:" + port + "/count").succeed) << "scheme check is case-blind";
}

TEST_F(HttpClientTest, CompletionOnlyThroughTheMainThreadQueue) {
    bool called = false;
    auto* req = HttpRequest::create();
    req->setUrl(url("/ok"));
    req->setResponseCallback([&](HttpClient*, HttpResponse*) { called = true; });
    HttpClient::getInstance()->send(req);
    eng::AutoreleasePool::instance().drain(); // the frame ends; the client still holds the request

    while (MainThreadQueue::instance().pendingCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(called) << "finished on the worker, but must wait for the main thread";
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);
    MainThreadQueue::instance().runPending();
    EXPECT_TRUE(called);
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, ShutdownDropsPendingRequestsWithoutCallingThem) {
    int called = 0;
    auto make = [&](const std::string& path) {
        auto* req = new HttpRequest();
        req->setUrl(url(path));
        req->setResponseCallback([&](HttpClient*, HttpResponse*) { called++; });
        HttpClient::getInstance()->send(req);
        req->release();
    };
    // One completion already waiting in the queue, one transfer stuck in flight, more queued behind.
    make("/ok");
    while (MainThreadQueue::instance().pendingCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    make("/slow");
    while (hits_ == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 8; i++)
        make("/ok");

    HttpClient::destroyInstance(); // must not wait for the slow server
    MainThreadQueue::instance().runPending();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(eng::Ref::liveCount(), liveAtStart_);

    // A fresh client works after the shutdown.
    HttpClient::Settings s;
    HttpClient::getInstance()->setSettings(s);
    EXPECT_EQ(fetch(url("/ok")).body, "hello");
}

TEST_F(HttpClientTest, CallbackMaySendAgain) {
    std::vector<long> codes;
    auto* first = new HttpRequest();
    first->setUrl(url("/missing"));
    first->setResponseCallback([&](HttpClient* client, HttpResponse* r) {
        codes.push_back(r->getResponseCode());
        auto* retry = new HttpRequest();
        retry->setUrl(url("/ok"));
        retry->setResponseCallback(
            [&](HttpClient*, HttpResponse* r2) { codes.push_back(r2->getResponseCode()); });
        client->send(retry);
        retry->release();
    });
    HttpClient::getInstance()->send(first);
    first->release();
    runFramesUntil([&] { return codes.size() == 2; });
    EXPECT_EQ(codes, (std::vector<long>{404, 200}));
}

} // namespace

TEST_F(HttpClientTest, FinalResponseHeadersConditionalRequestsAndAPerRequestCap) {
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> headers;
        size_t cap;
        long code;
        std::string body, etag, lastModified;
    } cases[] = {
        {"validators of the answer",
         "/tagged",
         {},
         0,
         200,
         "fresh",
         "\"v1\"",
         "Thu, 24 Dec 2026 03:00:00 GMT"},
        {"those of the final answer after a redirect",
         "/to-tagged",
         {},
         0,
         200,
         "fresh",
         "\"v1\"",
         "Thu, 24 Dec 2026 03:00:00 GMT"},
        {"a conditional request of an unchanged file",
         "/tagged",
         {"If-None-Match: \"v1\""},
         0,
         304,
         "",
         "",
         ""},
        {"a body over the request's own cap",
         "/exact",
         {},
         kTestCap - 1,
         HttpResponse::kNoResponse,
         "",
         "",
         ""},
        {"a body within the request's own cap", "/ok", {}, 64, 200, "hello", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        auto* req = new HttpRequest();
        req->setUrl(url(c.path));
        req->setHeaders(c.headers);
        req->setMaxBodyBytes(c.cap);
        req->setResponseCallback([&](HttpClient*, HttpResponse* r) {
            done = true;
            EXPECT_EQ(r->getResponseCode(), c.code);
            EXPECT_EQ(r->getResponseDataString(), c.body);
            const eng::network::HttpValidators v = eng::network::HttpValidators::fromResponse(*r);
            EXPECT_EQ(v.etag, c.etag);
            EXPECT_EQ(v.lastModified, c.lastModified);
            EXPECT_EQ(r->getResponseHeader("etag"), c.etag) << "names in any case";
        });
        HttpClient::getInstance()->send(req);
        req->release();
        runFramesUntil([&] { return done; });
    }
}
