#pragma once
// Files that are announced before they exist: a page fetches its content in packs while the toy
// already runs, and what asks for a file on its way can wait for it instead of going on without
// it. Nothing is announced on the desktop, where every file is there from the start. Main
// thread only.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class ComingFiles {
public:
    // Full paths that will be written later.
    static void announce(const std::vector<std::string>& fullPaths);
    // A content name, looked up as FileUtils looks it up (pictures at the launch's density too),
    // that is not there yet and was announced.
    static bool isComing(const std::string& name);
    // Called by whoever writes announced files, after each batch; runs the listeners.
    static void arrived();
    // Listeners of arrived(), for the rest of the process.
    static void onArrival(std::function<void()> listener);
    // Forgets the announcements and the listeners (tests).
    static void reset();
};

} // namespace eng
