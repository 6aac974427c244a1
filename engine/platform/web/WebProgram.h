#pragma once
// The program in the page: launched once, then one frame per call from the page's
// requestAnimationFrame. Nothing here blocks; between frames the browser has the thread.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class WebProgram {
public:
    // Launches the toy on a canvas of width x height device pixels with the program's flags
    // (the URL's, e.g. --scene Xylo). False with a reason on failure.
    static bool start(int width, int height, const std::vector<std::string>& args, std::string& error);
    // One frame at the page's clock (milliseconds). Returns when the next frame is wanted:
    // 0 at the next animation frame, a positive number of milliseconds for a rest that any event
    // ends, or -1 when the program has ended.
    static double frame(double nowMs);
    static bool running();
};

} // namespace eng
