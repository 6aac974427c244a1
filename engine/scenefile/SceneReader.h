#pragma once
// Builds node trees and timelines from scene files (docs/scene-files.md). A file that cannot be
// read or is malformed yields null; the reason, naming the file and the place in it, is logged
// to stderr and kept for lastError().
#include <functional>
#include <string>

namespace eng {

class ActionTimeline;
class Node;

class SceneReader {
public:
    // Deepest node nesting accepted (and, with some slack, JSON nesting).
    static constexpr int kMaxDepth = 64;
    // Larger files are refused rather than read into memory.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The root node of the file, autoreleased; null on error.
    static Node* createNodeWithFile(const std::string& name);
    // The file's timeline, autoreleased and not playing; a file without one gives an empty
    // timeline (end frame 0). Null on error.
    static ActionTimeline* createTimeline(const std::string& name);

    // The same from text in memory; name is used in messages.
    static Node* createNodeWithText(const std::string& text, const std::string& name);
    static ActionTimeline* createTimelineWithText(const std::string& text, const std::string& name);

    // Text of the last failure ("BellsScene.csb: root.children[2].position: expected [x, y]");
    // empty after a success.
    static const std::string& lastError();

    // Maps a scene file name to the path to open (the file search service installs it);
    // default: the name itself. Null restores the default.
    static void setFileResolver(std::function<std::string(const std::string&)> resolver);
};

} // namespace eng
