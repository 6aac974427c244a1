// Broken scene files: each yields no tree and a message naming the file and the place.
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"

#include <gtest/gtest.h>

#include <string>

using namespace eng;

namespace {

std::string nested(const std::string& open, const std::string& close, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += open;
    for (int i = 0; i < n; ++i)
        s += close;
    return s;
}

std::string deepNodes(int levels) {
    std::string s = R"({"root": )";
    for (int i = 0; i < levels; ++i)
        s += R"({"type": "node", "children": [)";
    s += R"({"type": "node"})";
    for (int i = 0; i < levels; ++i)
        s += "]}";
    return s + "}";
}

std::string withChild(const std::string& child) {
    return R"({"root": {"type": "node", "children": [{"type": "node"}, {"type": "node"}, )" + child + "]}}";
}

std::string withTrack(const std::string& track) {
    return R"({"root": {"type": "node"}, "timeline": {"fps": 60, "end": 10, "tracks": [)" + track + "]}}";
}

struct Broken {
    std::string text;
    std::string error; // exact, or the start of it when it ends with "..."
};

// Failure messages show the expected error rather than the struct's bytes.
void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.error;
}

class SceneFileErrorsTest : public ::testing::TestWithParam<Broken> {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
};

TEST_P(SceneFileErrorsTest, ReportedWithFileAndPlace) {
    const Broken& b = GetParam();
    bool timelineError = b.error.find(": timeline") != std::string::npos;
    if (timelineError) {
        EXPECT_EQ(SceneReader::createTimelineWithText(b.text, "BellsScene.csb"), nullptr);
    } else {
        EXPECT_EQ(SceneReader::createNodeWithText(b.text, "BellsScene.csb"), nullptr);
    }
    const std::string& e = SceneReader::lastError();
    if (b.error.ends_with("..."))
        EXPECT_TRUE(e.starts_with(b.error.substr(0, b.error.size() - 3))) << e;
    else
        EXPECT_EQ(e, b.error);
    // Partly built trees go with the frame's releases.
    int64_t before = Ref::liveCount();
    Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_LE(Ref::liveCount(), before);
}

const std::string F = "BellsScene.csb: ";

INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrorsTest,
    ::testing::Values(
        Broken{"not json", F + "invalid JSON: parse error..."},
        Broken{"", F + "invalid JSON: parse error..."},
        Broken{R"({"root": {"type": "node"})", F + "invalid JSON: parse error..."},
        Broken{"[1, 2]", F + "expected an object at the top"},
        Broken{R"({"format": "mt-scene/2", "root": {"type": "node"}})",
               F + "format: expected \"mt-scene/1\""},
        Broken{R"({"format": "mt-scene/1"})", F + "root: missing"},
        Broken{R"({"root": {"type": "node"}, "extra": 1})", F + "extra: unknown key"},
        Broken{R"({"root": []})", F + "root: expected a node object"},
        Broken{R"({"root": {"name": "x"}})", F + "root.type: missing"},
        Broken{R"({"root": {"type": 3}})", F + "root.type: expected a string, got a number"},
        Broken{R"({"root": {"type": "widget"}})",
               F + "root.type: expected one of node, sprite, button, text, scrollview, got \"widget\""},
        Broken{R"({"root": {"type": "node", "postion": [1, 2]}})", F + "root.postion: unknown key"},
        Broken{R"({"root": {"type": "node", "frame": "a.png"}})", F + "root.frame: unknown key"},
        Broken{withChild(R"({"type": "node", "position": [1]})"),
               F + "root.children[2].position: expected [x, y]"},
        Broken{withChild(R"({"type": "node", "position": "left"})"),
               F + "root.children[2].position: expected [x, y]"},
        Broken{withChild(R"({"type": "node", "position": [1, "2"]})"),
               F + "root.children[2].position: expected [x, y]"},
        Broken{withChild(R"({"type": "node", "position": [1, 1e300]})"),
               F + "root.children[2].position[1]: number out of range"},
        Broken{withChild("7"), F + "root.children[2]: expected a node object"},
        Broken{withChild(R"({"type": "node", "children": {}})"),
               F + "root.children[2].children: expected an array of nodes"},
        Broken{R"({"root": {"type": "node", "tag": 1.5}})", F + "root.tag: expected an integer"},
        Broken{R"({"root": {"type": "node", "tag": "4"}})",
               F + "root.tag: expected an integer, got a string"},
        Broken{R"({"root": {"type": "node", "visible": 1}})",
               F + "root.visible: expected true or false, got a number"},
        Broken{R"({"root": {"type": "node", "opacity": 300}})", F + "root.opacity: expected 0 to 255"},
        Broken{R"({"root": {"type": "node", "color": [1, 2]}})", F + "root.color: expected [r, g, b]"},
        Broken{R"({"root": {"type": "node", "color": [1, 2, 256]}})", F + "root.color[2]: expected 0 to 255"},
        Broken{R"({"root": {"type": "node", "scale": "big"}})",
               F + "root.scale: expected a number or [sx, sy]"},
        Broken{R"({"root": {"type": "node", "size": [-1, 5]}})",
               F + "root.size: expected sizes of 0 or more"},
        Broken{R"({"root": {"type": "sprite", "frame": "a.png", "image": "b.png"}})",
               F + "root.image: a sprite has either frame or image"},
        Broken{R"({"root": {"type": "button", "images": "disk"}})",
               F + "root.images: expected one of frames, file, got \"disk\""},
        Broken{R"({"root": {"type": "text", "fontSize": -3}})",
               F + "root.fontSize: expected a size from 0 to 1000"},
        Broken{R"({"root": {"type": "text", "hAlign": "middle"}})",
               F + "root.hAlign: expected one of left, center, right, got \"middle\""},
        Broken{R"({"root": {"type": "text", "textColor": [0, 0, 0]}})",
               F + "root.textColor: expected [r, g, b, a]"},
        Broken{R"({"root": {"type": "scrollview", "direction": "up"}})",
               F + "root.direction: expected one of vertical, horizontal, both, none, got \"up\""},
        Broken{R"({"root": {"type": "scrollview", "innerSize": 5}})", F + "root.innerSize: expected [w, h]"},
        Broken{nested("[", "]", 100000), F + "nested too deeply"},
        // Beyond double range: the JSON library refuses it itself, and it is still placed.
        Broken{withChild(R"({"type": "node", "position": [1, 1e400]})"),
               F + "root.children[2].position[1]: number out of range"},
        Broken{R"({"root": {"type": "node", "scale": -1e400}})", F + "root.scale: number out of range"},
        Broken{R"({"root": {"type": "node"}, "timeline": {"fps": 1e999}})",
               F + "timeline.fps: number out of range"},
        Broken{deepNodes(SceneReader::kMaxDepth + 1), F + "root.children[0].children[0]..."},
        Broken{R"({"root": {"type": "node"}, "timeline": []})", F + "timeline: expected a timeline object"},
        Broken{R"({"root": {"type": "node"}, "timeline": {"fps": 0}})",
               F + "timeline.fps: expected a rate from 0 to 1000"},
        Broken{R"({"root": {"type": "node"}, "timeline": {"tracks": {}}})",
               F + "timeline.tracks: expected an array of tracks"},
        Broken{withTrack(R"({"node": "a", "property": "colour", "keys": []})"),
               F + "timeline.tracks[0].property: expected one of position, rotation, scale, visible, frame, "
                   "got \"colour\""},
        Broken{withTrack(R"({"property": "position", "keys": []})"), F + "timeline.tracks[0].node: missing"},
        Broken{
            withTrack(
                R"({"node": "a", "property": "position", "keys": [{"f": 0, "v": [0, 0]}, {"f": 4, "v": 3}]})"),
            F + "timeline.tracks[0].keys[1].v: expected [x, y]"},
        Broken{withTrack(R"({"node": "a", "property": "visible", "keys": [{"f": -1, "v": true}]})"),
               F + "timeline.tracks[0].keys[0].f: expected a frame of 0 or more"},
        Broken{withTrack(
                   R"({"node": "a", "property": "rotation", "keys": [{"f": 2, "v": 1}, {"f": 2, "v": 3}]})"),
               F + "timeline.tracks[0].keys[1].f: a second key for the same frame"},
        Broken{withTrack(R"({"node": "a", "property": "frame", "keys": [{"v": "x.png"}]})"),
               F + "timeline.tracks[0].keys[0].f: missing"}),
    [](const ::testing::TestParamInfo<Broken>& info) { return "case" + std::to_string(info.index); });

TEST(SceneFileMissing, NamedInTheError) {
    Director::getInstance()->reset();
    SceneReader::setFileResolver([](const std::string&) { return std::string(); });
    EXPECT_EQ(SceneReader::createNodeWithFile("PlayScene.csb"), nullptr);
    EXPECT_EQ(SceneReader::lastError(), "PlayScene.csb: file not found");
    SceneReader::setFileResolver(nullptr);
    EXPECT_EQ(SceneReader::createTimeline("/nonexistent/PlayScene.csb"), nullptr);
    EXPECT_EQ(SceneReader::lastError(), "/nonexistent/PlayScene.csb: cannot open /nonexistent/PlayScene.csb");
    // A good read clears the last error.
    EXPECT_NE(SceneReader::createNodeWithText(R"({"root": {"type": "node"}})", "Ok.csb"), nullptr);
    EXPECT_EQ(SceneReader::lastError(), "");
    Director::getInstance()->reset();
}

} // namespace
