#pragma once
// The engine's debug log: printf-style lines on stderr, prefixed "[mt] ".
// Tests (and a runner that wants the lines elsewhere) install a sink that receives each
// formatted line without prefix or newline instead.
// Two weights: log() is for whoever develops the toy, warn() for a problem a user may need to
// hear of (a file that cannot be read or written). A program can keep log() off stderr; a sink
// gets both alike.
#include <functional>
#include <string>
#include <vector>

namespace eng {

using LogSink = std::function<void(const std::string& line)>;

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Whether log() lines reach stderr when no sink is set (on unless a program turns it off).
void setLogVerbose(bool verbose);

// Replaces the sink (an empty function restores stderr) and returns the previous one.
// Thread-safe; the sink is called with the log's lock held, so it must not log itself.
LogSink setLogSink(LogSink sink);

// Collects every line logged while it lives; restores the previous sink when it goes.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const;

private:
    struct Impl;
    Impl* impl_;
};

} // namespace eng
