// The scene-file loader: node tree and timeline from the text of a scene file.
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > eng::SceneReader::kMaxFileBytes) return -1; // the file reader refuses these unread
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)eng::SceneReader::createNodeWithText(text, "Fuzz.csb");
    (void)eng::SceneReader::createTimelineWithText(text, "Fuzz.csb");
    eng::AutoreleasePool::instance().drain(); // what a frame's end would release
    return 0;
}
