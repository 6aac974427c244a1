#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace eng {

namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::atomic<bool> verboseLog{true};

std::string format(const char* fmt, va_list args) {
    va_list again;
    va_copy(again, args);
    int needed = std::vsnprintf(nullptr, 0, fmt, args);
    std::string line;
    if (needed > 0) {
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, again);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(again);
    return line;
}

void write(const std::string& line, bool always) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        currentSink()(line);
    } else if (always || verboseLog) {
        std::fprintf(stderr, "[mt] %s\n", line.c_str());
    }
}

} // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    write(line, false);
}

void warn(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    write(line, true);
}

void setLogVerbose(bool verbose) {
    verboseLog = verbose;
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

struct LogCapture::Impl {
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    LogSink previous;
};

LogCapture::LogCapture() : impl_(new Impl) {
    auto lines = impl_->lines;
    // Lines arrive under the log's lock, so the vector needs no lock of its own.
    impl_->previous = setLogSink([lines](const std::string& line) { lines->push_back(line); });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(impl_->previous));
    delete impl_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(logMutex());
    return *impl_->lines;
}

} // namespace eng
