/*
 * Runs HTTP transfers on one thread, which alone drives the multi handle and the active list.
 * enqueue puts a job in the locked queue and wakes the thread; run moves jobs into Transfer
 * objects, lets libcurl progress them and passes each ended one to finish, which builds the result
 * and calls finished_. The queue and the stop flag are the state shared between threads, guarded
 * by mutex_. Destruction sets the flag, wakes the thread and joins it before the multi handle is
 * freed.
 */
#include "engine/net/CurlWorker.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#ifndef MT_PROJECT_VERSION
#define MT_PROJECT_VERSION "dev"
#endif

namespace eng::network {

namespace {

void initCurlOnce() {
    // Global set-up must happen once per process, however many workers are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long clampMs(std::chrono::milliseconds ms) {
    // 0 would mean "no limit" to libcurl: never let a setting switch a time-out off.
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(ms.count(), 1));
}

} // namespace

// Everything one transfer needs, kept at a fixed heap address because libcurl holds raw pointers
// to this object, its error buffer and its request body until the handle is cleaned up.
struct CurlWorker::Transfer {
    TransferJob job;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<char> body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool overCap = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first, since it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t onData(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        // Tested before appending, so the stored body never exceeds the cap: with a cap of 10 and
        // 8 bytes held, a block of 4 is refused whole.
        if (t->body.size() + n > t->job.settings.maxBodyBytes) {
            t->overCap = true;
            return 0; // aborts the transfer with a write error
        }
        t->body.insert(t->body.end(), data, data + n);
        return n;
    }

    // One header line; a status line starts a new response (after a redirect or a 100).
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            t->headers.clear();
        } else if (auto colon = line.find(':');
                   colon != std::string::npos && t->headers.size() < kMaxHeaders) {
            std::string name = line.substr(0, colon);
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            // Skips blanks after the colon, so "Content-Type: text/html" is stored as
            // "content-type" and "text/html"; a blank value becomes an empty string.
            size_t start = line.find_first_not_of(" \t", colon + 1);
            t->headers.emplace_back(std::move(name), start == std::string::npos ? "" : line.substr(start));
        }
        return n;
    }
    static constexpr size_t kMaxHeaders = 100;

    void configure() {
        const auto& s = job.settings;
        curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        // Only web transfers, also after a redirect: a server must not steer us to file:// etc.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        // A negative count would mean unlimited redirects to libcurl, so it is raised to 0.
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, std::max(0L, s.maxRedirects));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, clampMs(s.connectTimeout));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, clampMs(s.totalTimeout));
        // Lets libcurl refuse a body early from its announced length; onData still counts, because
        // a length may be absent or describe packed bytes.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
        // Keeps libcurl from using signals for time-outs, which would be unsuitable off the main
        // thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "MusicToy/" MT_PROJECT_VERSION);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        // gzip and deflate bodies are unpacked on arrival; the body cap counts the unpacked bytes.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        for (const auto& h : job.headers)
            headerList = curl_slist_append(headerList, h.c_str());
        if (headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        if (job.type == HttpRequest::Type::POST) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets a body contain zero bytes. libcurl does not copy the data, so
            // job.body must stay unchanged during the transfer.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.data());
        }
    }
};

CurlWorker::CurlWorker(Finished finished) : finished_(std::move(finished)) {
    initCurlOnce();
    multi_ = curl_multi_init();
    // Started last, because run reads multi_ at once.
    thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // The thread may be asleep on wake_ or inside curl_multi_poll, so both are woken.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlWorker::enqueue(TransferJob job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlWorker::startQueued(void* multi, std::vector<Transfer*>& active) {
    // Called with mutex_ held.
    while (!queue_.empty() && active.size() < kParallelTransfers) {
        auto* t = new Transfer;
        t->job = std::move(queue_.front());
        queue_.pop_front();
        t->easy = curl_easy_init();
        if (!t->easy) {
            TransferResult r;
            r.id = t->job.id;
            r.error = "could not start a transfer";
            delete t;
            // Runs with mutex_ held, unlike the call in finish, so the callback must not call
            // enqueue from here.
            finished_(std::move(r));
            continue;
        }
        t->configure();
        curl_multi_add_handle(static_cast<CURLM*>(multi), t->easy);
        active.push_back(t);
    }
}

void CurlWorker::finish(void* multi, Transfer* t, int curlCode, std::vector<Transfer*>& active) {
    TransferResult r;
    r.id = t->job.id;
    const auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        r.code = status > 0 ? status : HttpResponse::kNoResponse;
        r.body = std::move(t->body);
        r.headers = std::move(t->headers);
    } else if (t->overCap || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "response body larger than " + std::to_string(t->job.settings.maxBodyBytes) + " bytes";
    } else {
        r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
    }
    // The handle leaves the multi before delete cleans it up. The result is already filled from
    // the transfer by then, and finished_ comes last, without the lock.
    curl_multi_remove_handle(static_cast<CURLM*>(multi), t->easy);
    active.erase(std::find(active.begin(), active.end(), t));
    delete t;
    finished_(std::move(r));
}

void CurlWorker::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<Transfer*> active;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Sleeps only when idle; with transfers active the condition already holds and the
            // loop goes straight on.
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || !active.empty(); });
            if (stopping_) break;
            startQueued(multi, active);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            // Recovers the Transfer that configure stored as the private pointer.
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            finish(multi, t, msg->data.result, active);
        }
        // Waits for socket activity, a wake-up or one second, which keeps the loop from spinning.
        if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // After a stop, transfers still running are detached and freed here, before the destructor
    // cleans up the multi handle.
    for (Transfer* t : active) {
        curl_multi_remove_handle(multi, t->easy);
        delete t;
    }
}

} // namespace eng::network
