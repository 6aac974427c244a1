// Content contract: every scene file has the nodes its screen looks up, of the kind it needs,
// placed so that what the screen's code does to them works (anchors, tags, visibility, the piano
// layout, the mallets, the sliding shelf), and every frame or image the code or a scene names
// exists in the art manifest (and, once built, in the packed sheets).
#include "app/LoadingScene.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/EngineServices.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

// Both roots are fixed at compile time. Scene files, the art manifest and other content are read
// from the source tree; the packed sheets and the packing tool come from the build tree.
const std::string kSource = MT_SOURCE_DIR;
const std::string kBinary = MT_BINARY_DIR;

// Never throws for a bad file: a missing one gives a null value and malformed JSON gives a
// discarded value. Neither is an object, so a test's is_object() check reports both cases with the
// file's name.
json readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

// ---------------------------------------------------------------- art manifest
struct Manifest {
    std::map<std::string, std::pair<int, int>> frames; // sheet frames: name -> size
    std::map<std::string, int> detail;                 // percent, for the frames that give one
    // The sheet each frame is listed under, so the packed output can be checked for frames that
    // landed in another sheet.
    std::map<std::string, std::string> frameSheet;
    std::map<std::string, std::pair<int, int>> images; // standalone files
    std::vector<std::string> sheets;
};

const Manifest& manifest() {
    static Manifest m = [] {
        Manifest out;
        json j = readJson(kSource + "/content/art/sheets.json");
        for (const auto& s : j["sheets"]) {
            out.sheets.push_back(s["name"]);
            for (const auto& f : s["frames"]) {
                out.frames[f["name"]] = {f["size"][0], f["size"][1]};
                out.frameSheet[f["name"]] = s["name"];
                if (f.contains("detail")) out.detail[f["name"]] = f["detail"];
            }
        }
        for (const auto& f : j["images"])
            out.images[f["name"]] = {f["size"][0], f["size"][1]};
        return out;
    }();
    return m;
}

// Also serves as the existence test for art: an empty result means that neither a sheet frame nor
// a standalone image has the name. Sheet frames are looked up first, so they win if a name is in
// both.
std::optional<std::pair<int, int>> artSize(const std::string& name) {
    const auto& m = manifest();
    if (auto it = m.frames.find(name); it != m.frames.end()) return it->second;
    if (auto it = m.images.find(name); it != m.images.end()) return it->second;
    return std::nullopt;
}

// ---------------------------------------------------------------- scene files
const json& scene(const std::string& file) {
    // Each file is parsed once per run. Inserting into a std::map does not move its other entries,
    // so references and node pointers from one scene stay valid while further scenes are loaded. A
    // failed read is cached as well.
    static std::map<std::string, json> cache;
    auto it = cache.find(file);
    if (it == cache.end()) it = cache.emplace(file, readJson(kSource + "/content/scenes/" + file)).first;
    return it->second;
}

// Depth-first search that tests the given node itself before its children and returns the first
// match, or null. The pointer leads into the parsed scene, so it lives as long as that JSON does.
const json* findIn(const json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (const json* r = findIn(c, name)) return r;
    return nullptr;
}

// Looks at direct children only, neither at the parent itself nor any deeper. Tests use it where
// the level of a node matters as well as its name; findIn is for a node at any depth.
const json* childOf(const json& parent, const std::string& name) {
    if (parent.contains("children"))
        for (const auto& c : parent["children"])
            if (c.value("name", "") == name) return &c;
    return nullptr;
}

struct Vec {
    double x = 0, y = 0;
};
// Reads a two-number array, or returns the caller's default when the key is absent. A key that is
// present must hold at least two numbers.
Vec vec(const json& n, const char* key, Vec def) {
    if (!n.contains(key)) return def;
    return {n[key][0].get<double>(), n[key][1].get<double>()};
}
Vec position(const json& n) {
    return vec(n, "position", {0, 0});
}
// The default anchor depends on the type: plain nodes and scroll views hang from their bottom left
// corner, other types from their centre. Box checks on nodes without an explicit anchor rest on
// this.
Vec anchorOf(const json& n) {
    std::string t = n.value("type", "node");
    return vec(n, "anchor", t == "node" || t == "scrollview" ? Vec{0, 0} : Vec{0.5, 0.5});
}
// Only a single number counts as a scale here. An absent scale, or one in another form, reads as
// 1.
double scaleOf(const json& n) {
    return n.contains("scale") && n["scale"].is_number() ? n["scale"].get<double>() : 1.0;
}
// Unscaled size: an explicit size wins, otherwise the size of the art the node names, tried in the
// order frame, image, normal. Art that is not in the manifest gives 0 x 0, which makes size and
// coverage checks fail rather than crash.
Vec sizeOf(const json& n) {
    if (n.contains("size")) return vec(n, "size", {0, 0});
    std::string art = n.value("frame", n.value("image", n.value("normal", "")));
    if (auto s = artSize(art)) return {double(s->first), double(s->second)};
    return {0, 0};
}
struct Box {
    double x0, y0, x1, y1;
};
// Bounding box in the parent's space of an unrotated node.
Box boxOf(const json& n) {
    // The anchor is the point of the node that sits on its position, and the scale works around
    // it. A 100 x 50 sprite at (200, 100) with anchor (0.5, 0.5) and scale 0.8 reaches 40 to each
    // side and 20 up and down, so its box runs from (160, 80) to (240, 120).
    Vec p = position(n), a = anchorOf(n), s = sizeOf(n);
    double k = scaleOf(n);
    return {p.x - a.x * s.x * k, p.y - a.y * s.y * k, p.x + (1 - a.x) * s.x * k, p.y + (1 - a.y) * s.y * k};
}
// The comparisons are strict, so boxes that merely share an edge do not overlap. Tiled white piano
// keys and menu entries set side by side depend on that.
bool overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// ---------------------------------------------------------------- what each screen looks up
enum class Kind { Node, Sprite, Button, Text, ScrollView };
// One lookup a screen makes. Kind::Node accepts a node of any type and is used where the type does
// not matter to the check; the other kinds must match the type in the file.
struct Need {
    // The defaults describe the common case, a node directly under the root that is not a key, so
    // table rows only spell out what differs.
    Need(std::string n, Kind k, bool isKey = false, std::string under = "")
        : name(std::move(n)), kind(k), key(isKey), parent(std::move(under)) {}
    std::string name;
    Kind kind;
    bool key;           // a key of the touch engine: needs a tag of 0 or more
    std::string parent; // empty: a child of the root
};

// Gives the type string as the scene files write it, for comparison with a node's "type" and for
// failure messages.
const char* typeName(Kind k) {
    switch (k) {
    case Kind::Sprite:
        return "sprite";
    case Kind::Button:
        return "button";
    case Kind::Text:
        return "text";
    case Kind::ScrollView:
        return "scrollview";
    default:
        return "node";
    }
}

// Adds prefix1 up to prefixN. Numbering starts at 1, so "xylo" with a count of 8 gives xylo1 to
// xylo8 and no xylo0.
void numbered(std::vector<Need>& v, const std::string& prefix, int count, Kind kind, bool key) {
    for (int i = 1; i <= count; ++i)
        v.push_back({prefix + std::to_string(i), kind, key, ""});
}

// The table that drives most tests here: scene file to the nodes looked up in it. A file listed
// here is also checked for parsing, unique names, known art and loading through the engine, so a
// new screen gets those checks by being added.
std::map<std::string, std::vector<Need>> screenNeeds() {
    std::map<std::string, std::vector<Need>> t;
    // A reference into the map stays valid while later files are inserted, which is why each
    // screen's list can be filled through one.
    auto& xy = t["XyloScene.csb"];
    numbered(xy, "xylo", 8, Kind::Sprite, true);
    for (auto n : {"menu_gora", "hedgehog", "left_eye", "right_eye", "stick1", "stick2"})
        xy.push_back({n, Kind::Node});
    auto& be = t["BellsScene.csb"];
    numbered(be, "bell", 6, Kind::Sprite, true);
    be.push_back({"hedgehog", Kind::Node});
    be.push_back({"back", Kind::Button});
    auto& chm = t["ChimesScene.csb"];
    numbered(chm, "chime", 5, Kind::Sprite, true);
    chm.push_back({"menu_gora", Kind::Node});
    chm.push_back({"bell5nonact", Kind::Node});
    chm.push_back({"advanced", Kind::Button});
    auto& br = t["BrassScene.csb"];
    numbered(br, "brass", 5, Kind::Sprite, true);
    br.push_back({"menu_gora", Kind::Node});
    br.push_back({"advanced", Kind::Button});
    auto& st = t["StringsScene.csb"];
    numbered(st, "string", 5, Kind::Sprite, true);
    st.push_back({"menu_gora", Kind::Node});
    st.push_back({"advancedHarp", Kind::Button});
    st.push_back({"advancedGuitar", Kind::Button});
    st.push_back({"advanced", Kind::Node});
    auto& ha = t["HarpScene.csb"];
    numbered(ha, "harp", 12, Kind::Sprite, true);
    for (auto n : {"rabbit", "oko1", "oko2"})
        ha.push_back({n, Kind::Node});
    ha.push_back({"back", Kind::Button});
    auto& gu = t["GuitarScene.csb"];
    numbered(gu, "guitar", 6, Kind::Sprite, true);
    for (auto n : {"cat", "left_eye", "right_eye"})
        gu.push_back({n, Kind::Node});
    gu.push_back({"back", Kind::Button});
    auto& dr = t["DrumsScene.csb"];
    numbered(dr, "drum", 5, Kind::Sprite, true);
    // The drum bodies are not keys, so no tag is asked of them; the drum1 to drum5 overlays above
    // carry the tags. The bkey nodes of the piano and the s nodes of the sax are listed the same
    // way.
    numbered(dr, "bdrum", 5, Kind::Node, false);
    for (auto n : {"menu_gora", "left_eye", "right_eye", "cat1", "cat2"})
        dr.push_back({n, Kind::Node});
    auto& pe = t["PercScene.csb"];
    numbered(pe, "perc", 5, Kind::Sprite, true);
    for (auto n : {"menu_gora", "monkey", "left_eye", "right_eye"})
        pe.push_back({n, Kind::Node});
    auto& pi = t["PianoScene.csb"];
    numbered(pi, "key", 17, Kind::Sprite, true);
    numbered(pi, "bkey", 7, Kind::Node, false);
    for (auto n : {"menu_gora", "pianino_pad", "hedgehog", "left_eye", "right_eye"})
        pi.push_back({n, Kind::Node});
    auto& sa = t["SaxScene.csb"];
    // The piano uses the prefix "key" too. That is no clash, because names have to be unique
    // within one file only.
    numbered(sa, "key", 6, Kind::Sprite, true);
    numbered(sa, "s", 3, Kind::Node, false);
    sa.push_back({"monkey", Kind::Node});
    sa.push_back({"emitterSpawn", Kind::Node});
    sa.push_back({"back", Kind::Button});
    auto& me = t["MenuLayer.csb"];
    numbered(me, "m", 7, Kind::Node, false);
    numbered(me, "indicator_line", 8, Kind::Node, false);
    for (auto n : {"menu", "parents", "indicator_circle"})
        me.push_back({n, Kind::Node});
    auto& pl = t["PlayScene.csb"];
    // The fourth field places bookmark and btnApp under ourApps. They are looked up as its direct
    // children, so moving either of them to the root fails the test.
    pl = {{"btn_play", Kind::Node},
          {"logo_music", Kind::Sprite},
          {"ourApps", Kind::Node},
          {"bookmark", Kind::Node, false, "ourApps"},
          {"btnApp", Kind::Button, false, "ourApps"},
          {"btnRevmob", Kind::Button},
          {"tv", Kind::Node}};
    auto& ex = t["ExtrasScene.csb"];
    for (auto n : {"btnBack", "btnYoutube", "btnTwitter", "btnFacebook", "btnEmail", "btnRate", "btnWebsite"})
        ex.push_back({n, Kind::Button});
    t["OurAppsScene.csb"] = {{"background", Kind::Node},
                             {"bar", Kind::Node},
                             {"btnExit", Kind::Button},
                             {"appsScroll", Kind::ScrollView},
                             {"emptyState", Kind::Node}};
    t["AppCategoryNode.csb"] = {{"bar", Kind::Node}, {"txtTitle", Kind::Text}};
    t["AppItemNode.csb"] = {{"bookmark", Kind::Node}, {"txtTitle", Kind::Text}, {"btnApp", Kind::Button}};
    return t;
}

// The files whose background must fill the window. MenuLayer, AppCategoryNode and AppItemNode are
// left out, so they need no node called background.
const std::vector<std::string> kFullScreens = {
    "BellsScene.csb", "XyloScene.csb",   "ChimesScene.csb", "BrassScene.csb",  "StringsScene.csb",
    "HarpScene.csb",  "GuitarScene.csb", "DrumsScene.csb",  "PercScene.csb",   "PianoScene.csb",
    "SaxScene.csb",   "PlayScene.csb",   "ExtrasScene.csb", "OurAppsScene.csb"};
// The scenes with a menu_gora bar at the top, which is measured against the menu strip of
// MenuLayer.csb. A scene added here needs that node as a direct child of its root.
const std::vector<std::string> kMainScenes = {"XyloScene.csb",   "DrumsScene.csb", "PianoScene.csb",
                                              "BrassScene.csb",  "PercScene.csb",  "ChimesScene.csb",
                                              "StringsScene.csb"};

// Visits the node itself first, then its children in file order, down to the leaves.
void forEachNode(const json& n, const std::function<void(const json&)>& fn) {
    fn(n);
    if (n.contains("children"))
        for (const auto& c : n["children"])
            forEachNode(c, fn);
}

// ================================================================= tests

TEST(SceneFiles, EveryScreenFileParsesWithARootNode) {
    // The other tests index "root" without asking whether it is there, which a const JSON value
    // requires to be true. This test is the one that names a file where it is absent. An ASSERT
    // ends the loop, so files after the first broken one are not reported in that run.
    for (const auto& [file, needs] : screenNeeds()) {
        const json& j = scene(file);
        ASSERT_TRUE(j.is_object()) << file << " is missing or not JSON";
        EXPECT_EQ(j.value("format", ""), "mt-scene/1") << file;
        ASSERT_TRUE(j.contains("root")) << file;
        EXPECT_EQ(j["root"].value("type", ""), "node") << file;
    }
}

TEST(SceneFiles, EveryLookedUpNodeExistsWithItsKindAndKeysAreTagged) {
    for (const auto& [file, needs] : screenNeeds()) {
        const json& root = scene(file)["root"];
        for (const auto& need : needs) {
            // A named parent is itself taken from the root's direct children, so the table can
            // express one level of nesting and no more.
            const json* parent = need.parent.empty() ? &root : childOf(root, need.parent);
            ASSERT_NE(parent, nullptr) << file << ": " << need.parent;
            const json* n = childOf(*parent, need.name);
            ASSERT_NE(n, nullptr) << file << ": no node \"" << need.name << "\" under "
                                  << (need.parent.empty() ? "the root" : need.parent);
            // For Kind::Node the type is left open: a sprite or a button passes as well as a plain
            // node.
            if (need.kind != Kind::Node) {
                EXPECT_EQ(n->value("type", ""), typeName(need.kind)) << file << ": " << need.name;
            }
            if (need.key) {
                // A missing tag reads as -1 and so fails in the same way as a negative one.
                EXPECT_GE(n->value("tag", -1), 0) << file << ": key " << need.name << " is untagged";
            }
        }
    }
}

// A search by name returns the first match it meets, so a second node of the same name would be
// out of reach, or would hide the intended one, depending on file order. The whole tree is
// counted, root included; nodes without a name are skipped, as many may share the empty one.
TEST(SceneFiles, NodeNamesAreUniqueSoLookupsAreUnambiguous) {
    for (const auto& [file, needs] : screenNeeds()) {
        std::map<std::string, int> count;
        forEachNode(scene(file)["root"], [&](const json& n) {
            if (!n.value("name", "").empty()) ++count[n.value("name", "")];
        });
        for (const auto& [name, c] : count)
            EXPECT_EQ(c, 1) << file << ": \"" << name << "\" appears " << c << " times";
    }
}

// Values the screens' code sets on nodes; the files carry the same ones so nothing jumps.
struct Preset {
    // One node and the values expected on it. An empty optional means that the value is not
    // checked, so a row can pin the scale alone, as the one for "parents" does.
    std::string file, node;
    std::optional<Vec> anchor;
    std::optional<double> scale;
    std::optional<double> rotation;
};

// Changing an anchor or scale in a scene file means changing its row here too, and the screen's
// code that sets the same value.
std::vector<Preset> presets() {
    std::vector<Preset> p;
    const Vec c{0.5, 0.5};
    for (int i = 1; i <= 8; ++i)
        p.push_back({"XyloScene.csb", "xylo" + std::to_string(i), c, {}, {}});
    for (auto e : {"left_eye", "right_eye"}) {
        for (auto f :
             {"XyloScene.csb", "GuitarScene.csb", "DrumsScene.csb", "PercScene.csb", "PianoScene.csb"})
            p.push_back({f, e, c, {}, {}});
    }
    // With the anchor at the bottom centre a mallet turns about its grip. Both start at 15
    // degrees, the resting angle that the mallet head test below also works with.
    p.push_back({"XyloScene.csb", "stick1", Vec{0.5, 0}, {}, 15.0});
    p.push_back({"XyloScene.csb", "stick2", Vec{0.5, 0}, {}, 15.0});
    // Entry 0 belongs to bell1, as the loop adds one to the index. The anchors lie near the top of
    // each picture and differ slightly from bell to bell, so the order of this list matters.
    const Vec bells[] = {{0.51, 0.95}, {0.51, 0.96}, {0.52, 0.95}, {0.51, 0.94}, {0.53, 0.96}, {0.51, 0.95}};
    for (int i = 0; i < 6; ++i)
        p.push_back({"BellsScene.csb", "bell" + std::to_string(i + 1), bells[i], {}, {}});
    const Vec chimes[] = {{0.48, 0.95}, {0.51, 0.96}, {0.52, 0.94}, {0.5, 0.5}, {0, 0}};
    for (int i = 0; i < 5; ++i)
        p.push_back({"ChimesScene.csb", "chime" + std::to_string(i + 1), chimes[i], 0.8, {}});
    // Same anchor and scale as chime5 in the list above. At the start chime5 is hidden and this
    // node is shown, as the visibility test checks.
    p.push_back({"ChimesScene.csb", "bell5nonact", Vec{0, 0}, 0.8, {}});
    for (int i = 1; i <= 5; ++i) {
        p.push_back({"BrassScene.csb", "brass" + std::to_string(i), c, 0.8, {}});
        p.push_back({"PercScene.csb", "perc" + std::to_string(i), c, 0.8, {}});
    }
    for (int i = 1; i <= 6; ++i)
        p.push_back({"SaxScene.csb", "key" + std::to_string(i), c, {}, {}});
    p.push_back({"PianoScene.csb", "pianino_pad", Vec{0, 0}, {}, {}});
    p.push_back({"MenuLayer.csb", "parents", {}, 0.6, {}});
    p.push_back({"PlayScene.csb", "btn_play", c, 0.8, {}});
    p.push_back({"ExtrasScene.csb", "btnBack", c, {}, {}});
    for (auto b : {"btnYoutube", "btnTwitter", "btnFacebook", "btnEmail", "btnRate", "btnWebsite"})
        p.push_back({"ExtrasScene.csb", b, c, {}, {}});
    p.push_back({"OurAppsScene.csb", "btnExit", c, {}, {}});
    p.push_back({"AppCategoryNode.csb", "bar", c, {}, {}});
    p.push_back({"AppCategoryNode.csb", "txtTitle", c, {}, {}});
    p.push_back({"AppItemNode.csb", "txtTitle", c, {}, {}});
    p.push_back({"AppItemNode.csb", "btnApp", c, {}, {}});
    return p;
}

// Values are compared as the helpers read them, defaults included: a sprite with no anchor in the
// file passes for (0.5, 0.5), and a node with no scale passes for 1. The small tolerance absorbs
// decimal rounding.
TEST(SceneFiles, NodesCarryTheAnchorsScalesAndAnglesTheCodeSets) {
    for (const auto& pr : presets()) {
        const json* n = findIn(scene(pr.file)["root"], pr.node);
        ASSERT_NE(n, nullptr) << pr.file << ": " << pr.node;
        if (pr.anchor) {
            Vec a = anchorOf(*n);
            EXPECT_NEAR(a.x, pr.anchor->x, 1e-6) << pr.file << ": " << pr.node << " anchor x";
            EXPECT_NEAR(a.y, pr.anchor->y, 1e-6) << pr.file << ": " << pr.node << " anchor y";
        }
        if (pr.scale) {
            EXPECT_NEAR(scaleOf(*n), *pr.scale, 1e-6) << pr.file << ": " << pr.node << " scale";
        }
        if (pr.rotation) {
            EXPECT_NEAR(n->value("rotation", 0.0), *pr.rotation, 1e-6) << pr.file << ": " << pr.node;
        }
    }
    // The featured app button is scaled inside the shelf.
    const json* app = childOf(*childOf(scene("PlayScene.csb")["root"], "ourApps"), "btnApp");
    // Reached level by level through the shelf instead of by a search of the whole file, so the
    // check also depends on the button being a direct child of ourApps.
    EXPECT_NEAR(scaleOf(*app), 0.85, 1e-6);
}

TEST(SceneFiles, VisibilityAtStart) {
    struct V {
        std::string file, node;
        bool visible;
    };
    // Rows with a fixed expectation; the overlays are appended below. Alternatives in one place
    // start with a single one shown: cat1 but not cat2, s1 but not s2 and s3, bell5nonact but not
    // chime5.
    std::vector<V> table = {{"DrumsScene.csb", "cat1", true},
                            {"DrumsScene.csb", "cat2", false},
                            {"SaxScene.csb", "s1", true},
                            {"SaxScene.csb", "s2", false},
                            {"SaxScene.csb", "s3", false},
                            {"ChimesScene.csb", "chime5", false},
                            {"ChimesScene.csb", "bell5nonact", true},
                            {"PlayScene.csb", "tv", false},
                            {"MenuLayer.csb", "indicator_circle", false}};
    // Lit overlays are shown only while pressed.
    auto hidden = [&](const std::string& f, const std::string& prefix, int n) {
        // Appends to the table through the captured reference, so all calls have to come before
        // the loop that checks the rows.
        for (int i = 1; i <= n; ++i)
            table.push_back({f, prefix + std::to_string(i), false});
    };
    hidden("XyloScene.csb", "xylo", 8);
    hidden("DrumsScene.csb", "drum", 5);
    hidden("PianoScene.csb", "key", 17);
    hidden("HarpScene.csb", "harp", 12);
    hidden("GuitarScene.csb", "guitar", 6);
    hidden("SaxScene.csb", "key", 6);
    hidden("MenuLayer.csb", "indicator_line", 8);
    for (const auto& v : table) {
        const json* n = findIn(scene(v.file)["root"], v.node);
        ASSERT_NE(n, nullptr) << v.file << ": " << v.node;
        // A node is visible unless the file says otherwise, so a hidden one needs an explicit
        // false.
        EXPECT_EQ(n->value("visible", true), v.visible) << v.file << ": " << v.node;
    }
}

TEST(SceneFiles, PianoOverlaysHitTheKeysOfTheLayoutTable) {
    const json& root = scene("PianoScene.csb")["root"];
    // Zero-based positions of the black keys among the 17. Node names count from 1, so position 1
    // is key2. The other ten positions are white keys.
    const std::set<int> black = {1, 3, 6, 8, 10, 13, 15};
    // w counts white keys placed so far, b counts black ones, and s is the slot between two white
    // keys where the next black key goes. s runs ahead of b because some slots stay empty.
    int w = 0, s = 0, b = 0;
    std::vector<Box> whites, blacks;
    std::vector<int> whiteTags, blackTags;
    for (int k = 0; k < 17; ++k) {
        const json* key = childOf(root, "key" + std::to_string(k + 1));
        ASSERT_NE(key, nullptr);
        Vec at = position(*key), a = anchorOf(*key), sz = sizeOf(*key);
        // With the anchor in the bottom left corner, a key's position is its corner. The boxes
        // below are built straight from position and size on that basis.
        EXPECT_EQ(a.x, 0.0);
        EXPECT_EQ(a.y, 0.0);
        if (black.count(k)) {
            // Slots are one white key (94) apart. The black keys land at 75, 169, 357, 451, 545,
            // 733 and 827, each across the border of two white keys: the first white key spans 10
            // to 104, and 75 lies 29 before its right edge.
            double x = 75 + 94 * s;
            EXPECT_EQ(at.x, x) << "key" << k + 1;
            EXPECT_EQ(at.y, 265) << "key" << k + 1;
            ++b;
            // b has just been raised, so the first black key pairs with bkey1. The body must share
            // the overlay's position, or the lit picture would appear beside the key.
            const json* body = childOf(root, "bkey" + std::to_string(b));
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(position(*body).x, x);
            EXPECT_EQ(position(*body).y, 265);
            EXPECT_LE(sz.x, 60) << "a black key must not cover its neighbours' white gaps";
            blacks.push_back({x, 265, x + sz.x, 265 + sz.y});
            blackTags.push_back(key->value("tag", -1));
            // After positions 3 and 10 two white keys follow each other with no black key between
            // them, so one slot is skipped: s goes from 1 to 3 and x from 169 to 357.
            s += (k == 3 || k == 10) ? 2 : 1;
        } else {
            // White keys start at 10 and follow every 94, so the ten of them end at 10 + 940 =
            // 950. The exact width checked below leaves neither gaps nor overlaps between them.
            EXPECT_EQ(at.x, 10 + 94 * w) << "key" << k + 1;
            EXPECT_EQ(at.y, 91) << "key" << k + 1;
            EXPECT_EQ(sz.x, 94) << "white keys tile the keyboard";
            whites.push_back({at.x, 91, at.x + sz.x, 91 + sz.y});
            whiteTags.push_back(key->value("tag", -1));
            ++w;
        }
    }
    const json* pad = childOf(root, "pianino_pad");
    EXPECT_EQ(position(*pad).x, 0);
    EXPECT_EQ(position(*pad).y, 91);
    for (size_t i = 0; i < blacks.size(); ++i) {
        EXPECT_LE(blacks[i].y1, whites[0].y1) << "black keys end with the white ones";
        int overlapped = 0;
        for (size_t j = 0; j < whites.size(); ++j) {
            // Key borders that only touch do not count, so a black key is compared with just those
            // white keys that it really covers.
            if (!overlap(blacks[i], whites[j])) continue;
            ++overlapped;
            // Where a black key covers a white one, a touch lies in both boxes, and the higher tag
            // is what decides for the black key. Renumbering the tags has to keep this order for
            // each overlapping pair.
            EXPECT_GT(blackTags[i], whiteTags[j])
                << "black key " << i + 1 << " must win over white key " << j + 1;
        }
        // Black key 1 runs from 75 to at most 135 and so covers part of white key 1 (10 to 104)
        // and of white key 2 (104 to 198). A wrong slot or width would give another count.
        EXPECT_EQ(overlapped, 2) << "black key " << i + 1 << " sits between two white keys";
    }
}

TEST(SceneFiles, XylophoneMalletHeadsLandOnTheBars) {
    // The mallet art puts the head (radius 20) 81 left of and 160 above the grip (its bottom
    // centre). Whether the mallet rests (15 degrees clockwise) or strikes (0), a mallet at a bar's
    // x + 59 holds its head wholly over that bar, bar 8 included, and stays on the screen.
    const Vec head{-81, 160};
    const double radius = 20, pi = std::acos(-1.0);
    const json& root = scene("XyloScene.csb")["root"];
    const json* stick = childOf(root, "stick1");
    // Ties the head offset used here to the picture's width. A mallet 210 wide has its grip at
    // 105, and 105 - 81 = 24 is the head's distance from the left edge. Redrawn art of another
    // width fails here first.
    EXPECT_EQ(sizeOf(*stick).x / 2 + head.x, 24) << "the art's head centre";
    for (int i = 1; i <= 8; ++i) {
        const json* bar = childOf(root, "xylo" + std::to_string(i));
        Box bx = boxOf(*bar);
        // The height comes from the mallet and the side step from the bar, so one grip height has
        // to work for all eight bars, whatever their lengths.
        Vec grip{position(*bar).x + 59, position(*stick).y};
        for (double angle : {15.0, 0.0}) {
            double a = angle * pi / 180; // clockwise
            // Turns the head offset clockwise about the grip, with y pointing up. At 0 degrees it
            // stays (-81, 160); at 15 degrees it becomes about (-36.8, 175.5). Added to the step
            // of 59, the head lies 22 left of the bar's position when striking and 22 right of it
            // when resting, so 59 balances the two.
            Vec h{grip.x + head.x * std::cos(a) + head.y * std::sin(a),
                  grip.y - head.x * std::sin(a) + head.y * std::cos(a)};
            // The whole circle has to fit, not just its centre. With a radius of 20 and a shift of
            // about 22, a bar must reach a little over 42 to both sides of its position.
            EXPECT_TRUE(h.x - radius > bx.x0 && h.x + radius < bx.x1 && h.y - radius > bx.y0 &&
                        h.y + radius < bx.y1)
                << "xylo" << i << " at " << angle << " degrees: head at " << h.x << ", " << h.y;
        }
        // Puts a limit on the last bar: its x may be at most 890, as 890 + 59 + 11 = 960.
        EXPECT_LE(grip.x + 11, 960) << "the grip of a mallet on xylo" << i << " stays on a 3:2 screen";
    }
    // The mallets wait at bars 4 and 7 with the same side step of 59 that was checked above, so
    // the resting picture already has a head over a bar.
    EXPECT_EQ(position(*childOf(root, "stick1")).x, position(*childOf(root, "xylo4")).x + 59);
    EXPECT_EQ(position(*childOf(root, "stick2")).x, position(*childOf(root, "xylo7")).x + 59);
    EXPECT_EQ(position(*childOf(root, "stick2")).y, position(*stick).y);
}

TEST(SceneFiles, DrumOneOverlapsDrumTwo) {
    // The overlap of the first two drums is intended, and a layout that pulls them apart fails.
    // Boxes are compared, so the transparent corners of the pictures count as well.
    const json& root = scene("DrumsScene.csb")["root"];
    EXPECT_TRUE(overlap(boxOf(*childOf(root, "drum1")), boxOf(*childOf(root, "drum2"))));
    for (int i = 1; i <= 5; ++i) {
        const json* lit = childOf(root, "drum" + std::to_string(i));
        const json* body = childOf(root, "bdrum" + std::to_string(i));
        // Only positions are compared. A lit picture whose size or anchor differs from its body's
        // would still pass.
        EXPECT_EQ(position(*lit).x, position(*body).x) << "the lit drum " << i << " lies over its body";
        EXPECT_EQ(position(*lit).y, position(*body).y) << "the lit drum " << i << " lies over its body";
    }
}

TEST(SceneFiles, SaxSelectorsAreSeparateTapAreasAndNotesHaveASource) {
    const json& root = scene("SaxScene.csb")["root"];
    std::vector<Box> boxes;
    for (int i = 1; i <= 3; ++i) {
        Box b = boxOf(*childOf(root, "s" + std::to_string(i)));
        // The boxes include the node's scale, so the lower bound of 60 applies to the area as
        // placed in the scene, not to the raw art.
        EXPECT_GT(b.x1 - b.x0, 60);
        EXPECT_GT(b.y1 - b.y0, 60);
        EXPECT_GE(b.x0, 0);
        EXPECT_LE(b.x1, 960);
        // Each selector is compared with those before it, which covers all pairs once. Shared
        // edges are allowed.
        for (const auto& o : boxes)
            EXPECT_FALSE(overlap(b, o));
        boxes.push_back(b);
    }
    Vec spawn = position(*childOf(root, "emitterSpawn"));
    // position() returns 0 for a node without a position in the file, so a value other than 0 on
    // both axes shows that the spawn point has been placed.
    EXPECT_NE(spawn.x, 0);
    EXPECT_NE(spawn.y, 0);
}

TEST(SceneFiles, MenuStripHoldsTheSevenEntriesAndParents) {
    const json& root = scene("MenuLayer.csb")["root"];
    // The strip's own height is the measure for what follows: the entries must fit inside it, and
    // the bar of each main scene must be at least as tall.
    Vec strip = sizeOf(*childOf(root, "menu"));
    EXPECT_EQ(strip.x, 960);
    EXPECT_GT(strip.y, 60);
    std::vector<Box> entries;
    for (int i = 1; i <= 7; ++i) {
        Box b = boxOf(*childOf(root, "m" + std::to_string(i)));
        EXPECT_GE(b.x0, 0);
        EXPECT_LE(b.x1, 960);
        EXPECT_GE(b.y0, 0);
        // The allowance covers rounding when an entry's height is multiplied by its scale; an
        // entry may fill the strip exactly.
        EXPECT_LE(b.y1, strip.y + 1e-6);
        for (const auto& o : entries)
            EXPECT_FALSE(overlap(b, o)) << "m" << i;
        entries.push_back(b);
    }
    Box parents = boxOf(*childOf(root, "parents"));
    for (const auto& o : entries)
        EXPECT_FALSE(overlap(parents, o));
    EXPECT_LE(parents.x1, 960);
    // Main scenes: the top bar reaches the top edge and lies under the whole strip.
    for (const auto& file : kMainScenes) {
        Box bar = boxOf(*childOf(scene(file)["root"], "menu_gora"));
        EXPECT_GE(bar.y1, 640) << file;
        // The scenes are 640 high, so the strip covers the top part from 640 - strip.y upwards.
        // For a strip 100 high the bar's lower edge has to be at 540 or below.
        EXPECT_LE(bar.y0, 640 - strip.y) << file;
        // The bar goes 88 past each side of the 960 wide scene, 1136 in all, so no end shows on
        // wider screens.
        EXPECT_LE(bar.x0, -88) << file;
        EXPECT_GE(bar.x1, 1048) << file;
    }
}

TEST(SceneFiles, HomeShelfAndAdButtonWaitJustBelowTheBottomEdge) {
    const json& root = scene("PlayScene.csb")["root"];
    const json* shelf = childOf(root, "ourApps");
    const json* bookmark = childOf(*shelf, "bookmark");
    // The bookmark's unscaled height stands for the height of the shelf. Scaling the bookmark, or
    // moving it within the shelf, would break that link without this test noticing.
    double h = sizeOf(*bookmark).y;
    Vec p = position(*shelf);
    // An exact rule: with a bookmark 120 high the shelf has to sit at y = -120. Any higher and a
    // strip of it shows at the start; any lower and a rise by its own height leaves it short of
    // full view.
    EXPECT_EQ(p.y + h, 0) << "the shelf's top is at the bottom edge until it rises by its height";
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x + sizeOf(*bookmark).x, 960);
    Box ad = boxOf(*childOf(root, "btnRevmob"));
    // The same for the button: its upper edge lies exactly on the bottom of the scene.
    EXPECT_EQ(ad.y1, 0);
    EXPECT_GE(ad.x0, 0);
    EXPECT_LE(ad.x1, 960);
}

TEST(SceneFiles, BackgroundsCoverEveryScreenRatio) {
    for (const auto& file : kFullScreens) {
        const json* bg = childOf(scene(file)["root"], "background");
        ASSERT_NE(bg, nullptr) << file;
        // The scene is 960 x 640. Going 88 past the left and right and 64 past the top and bottom
        // gives 1136 x 768, the size also required of splash.jpg further down.
        Box b = boxOf(*bg);
        EXPECT_LE(b.x0, -88) << file;
        EXPECT_LE(b.y0, -64) << file;
        EXPECT_GE(b.x1, 1048) << file;
        EXPECT_GE(b.y1, 704) << file;
    }
}

TEST(SceneFiles, TimelinesAnimateTheRunnersSubtreeWithKnownFrames) {
    // For each animated scene, the node whose subtree its timeline may move. Tracks on nodes
    // outside that subtree are rejected.
    const std::map<std::string, std::string> runners = {
        {"BellsScene.csb", "hedgehog"},  {"ChimesScene.csb", "chime4"}, {"BrassScene.csb", "brass1"},
        {"StringsScene.csb", "string3"}, {"HarpScene.csb", "rabbit"},   {"GuitarScene.csb", "cat"},
        {"SaxScene.csb", "monkey"}};
    for (const auto& [file, runner] : runners) {
        const json& j = scene(file);
        ASSERT_TRUE(j.contains("timeline")) << file;
        const json& tl = j["timeline"];
        const json* r = findIn(j["root"], runner);
        ASSERT_NE(r, nullptr) << file;
        EXPECT_GT(tl.value("end", 0), 0) << file;
        for (const auto& tr : tl["tracks"]) {
            // The search starts at the runner and includes it, so a track may drive the runner
            // itself or anything below it.
            EXPECT_NE(findIn(*r, tr["node"].get<std::string>()), nullptr)
                << file << ": track node " << tr["node"] << " is not under " << runner;
            for (const auto& k : tr["keys"]) {
                // The end is the last frame that can be reached, so a key may sit on it but not
                // after it.
                EXPECT_LE(k["f"].get<int>(), tl["end"].get<int>()) << file;
                if (tr["property"] == "frame") {
                    // Keys of a frame track name art just as nodes do, but the walk over the nodes
                    // does not see them, so they are looked up here.
                    EXPECT_TRUE(artSize(k["v"].get<std::string>())) << file << ": " << k["v"];
                }
                // A hop or a sway about where the file puts the node: a redraw that moves the
                // node and forgets its track would make it jump back to the old place.
                if (tr["property"] == "position") {
                    Vec at = position(*findIn(j["root"], tr["node"].get<std::string>()));
                    // The straight distance from the node's place in the file, with 60 as the
                    // limit. A hop by (30, 40) is 50 away and passes; (40, 50) is about 64 away
                    // and fails.
                    EXPECT_LE(std::hypot(k["v"][0].get<double>() - at.x, k["v"][1].get<double>() - at.y), 60)
                        << file << ": " << tr["node"] << " at frame " << k["f"];
                }
            }
        }
    }
    // The cat and the rabbit step one pose per note: every frame of their timeline is a new pose.
    for (auto [file, runner] : {std::pair{"HarpScene.csb", "rabbit"}, std::pair{"GuitarScene.csb", "cat"}}) {
        // The pose count depends on the node and property of a track: other tracks in the same
        // timeline are ignored.
        const json& tl = scene(file)["timeline"];
        int end = tl["end"];
        std::set<std::string> poses;
        for (const auto& tr : tl["tracks"])
            if (tr["node"] == runner && tr["property"] == "frame")
                for (const auto& k : tr["keys"])
                    poses.insert(k["v"].get<std::string>());
        // Frames run from 0 to end inclusive, hence the added one: an end of 5 needs six different
        // pictures. The set drops repeats, so a pose used twice makes the count too small.
        EXPECT_EQ(static_cast<int>(poses.size()), end + 1) << file;
        // A set is sorted, so this is the first pose by name, not by key order. The picture at
        // rest must therefore be the one whose name sorts first, which matters when poses are
        // renamed.
        EXPECT_EQ(findIn(scene(file)["root"], runner)->value("frame", ""), *poses.begin()) << file;
    }
}

TEST(SceneFiles, EveryNamedFrameAndImageExists) {
    for (const auto& [file, needs] : screenNeeds()) {
        forEachNode(scene(file)["root"], [&](const json& n) {
            for (auto key : {"frame", "image", "normal", "pressed", "disabled"})
                if (n.contains(key)) {
                    // Covers all states of a button as well as plain sprites and images. Keys that
                    // a node does not have are skipped, so optional states need not be filled in.
                    EXPECT_TRUE(artSize(n[key].get<std::string>()))
                        << file << ": " << n.value("name", "") << " names " << n[key]
                        << ", which is not in the art manifest";
                }
            if (n.value("type", "") == "text") {
                // A text without a font entry counts as Arial; naming any other font fails.
                EXPECT_EQ(n.value("font", "Arial"), "Arial") << file;
            }
        });
    }
}

TEST(ArtManifest, HoldsEveryNameTheCodeUses) {
    const auto& m = manifest();
    // The comparison includes the order, so adding, renaming or reordering sheets needs a change
    // here.
    EXPECT_EQ(m.sheets, (std::vector<std::string>{"sprites", "sprites2", "sprites3", "sprites4"}));
    for (auto f : {"perk_1.png", "perk_1a.png", "perk_1b.png", "perk_2.png", "perk_2a.png", "perk_2b.png",
                   "perk_3.png", "perk_3a.png", "perk_4.png", "perk_4a.png", "perk_4b.png", "perk_5.png",
                   "perk_5a.png", "perk_5b.png"})
        EXPECT_TRUE(m.frames.count(f)) << f << " must be a sheet frame";
    for (int c = 0; c < 7; ++c)
        for (int v = 0; v < 3; ++v) {
            // Seven groups of three, from note00.png to note62.png. They have to be standalone
            // images; having them as frames in a sheet does not satisfy the check.
            std::string n = "note" + std::to_string(c) + std::to_string(v) + ".png";
            EXPECT_TRUE(m.images.count(n)) << n << " must be an image file";
        }
    ASSERT_TRUE(m.images.count("splash.jpg"));
    // The exact size matters: it equals the smallest area the backgrounds have to cover, 960 + 2 x
    // 88 by 640 + 2 x 64.
    EXPECT_EQ(m.images.at("splash.jpg"), (std::pair<int, int>{1136, 768}));
    EXPECT_TRUE(m.images.count("logo_pimbo_music_chinski.png"));
    // Frames animated on one sprite share its size, so the anchor stays put.
    for (auto group : {std::vector<std::string>{"perk_1.png", "perk_1a.png", "perk_1b.png"},
                       {"perk_3.png", "perk_3a.png"},
                       {"perk_2.png", "perk_2a.png", "perk_2b.png"},
                       {"perk_4.png", "perk_4a.png", "perk_4b.png"},
                       {"perk_5.png", "perk_5a.png", "perk_5b.png"}})
        for (const auto& f : group)
            EXPECT_EQ(m.frames.at(f), m.frames.at(group[0])) << f;
}

// ---------------------------------------------------------------- the packed output, once built
struct PlistPiece {
    int x, y, w, h; // in the texture
    int ox, oy;     // in the frame
};
struct PlistFrame {
    int w = 0, h = 0;
    size_t page = 0;
    std::vector<PlistPiece> pieces;
    std::vector<int> hit; // x, y, w, h per rectangle, design units
};

// The integers of the array that follows `key` in s[from, to), read by hand: a long list is too
// deep for std::regex.
std::vector<int> integersAfter(const std::string& s, const std::string& key, size_t from, size_t to) {
    std::vector<int> out;
    size_t at = s.find("<key>" + key + "</key>", from);
    if (at >= to) return out;
    size_t end = std::min(to, s.find("</array>", at));
    for (size_t n = s.find("<integer>", at); n < end; n = s.find("<integer>", n + 1))
        out.push_back(std::atoi(s.c_str() + n + 9));
    return out;
}

// `texture` gets the first page's file, `pages` every page's (the first alone when there is one).
std::map<std::string, PlistFrame> readPlist(const std::string& path, std::string& texture,
                                            std::vector<std::string>* pages = nullptr) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    std::smatch m;
    if (std::regex_search(s, m, std::regex("<key>texture</key><string>([^<]+)</string>"))) texture = m[1];
    if (pages) {
        *pages = {texture};
        if (size_t at = s.find("<key>textures</key><array>"); at != std::string::npos) {
            pages->clear();
            const size_t end = s.find("</array>", at);
            for (size_t n = s.find("<string>", at); n < end; n = s.find("<string>", n + 1))
                pages->push_back(s.substr(n + 8, s.find("</string>", n) - n - 8));
        }
    }
    std::map<std::string, PlistFrame> out;
    std::regex re(
        "<key>([^<]+)</key>\\s*<dict><key>w</key><integer>(\\d+)</integer><key>h</key><integer>(\\d+)</"
        "integer>");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
        PlistFrame f{std::stoi((*it)[2]), std::stoi((*it)[3]), 0, {}, {}};
        size_t at = size_t(it->position() + it->length()), end = s.find("</dict>", at);
        if (size_t page = s.find("<key>page</key><integer>", at); page < end)
            f.page = size_t(std::atoi(s.c_str() + page + 24));
        std::vector<int> p = integersAfter(s, "pieces", at, end);
        for (size_t i = 0; i + 5 < p.size(); i += 6)
            f.pieces.push_back({p[i], p[i + 1], p[i + 2], p[i + 3], p[i + 4], p[i + 5]});
        f.hit = integersAfter(s, "hit", at, end);
        out[(*it)[1]] = f;
    }
    return out;
}

// A PNG begins with an 8-byte signature, then the length and name of the header chunk, so the
// width starts at byte 16 and the height at byte 20. Both are big-endian: 00 00 08 00 is 2048. The
// buffer starts as zeros, so a missing file gives 0 x 0.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return {be(16), be(20)};
}

// Both densities: the sheets in res/ and their 2x twins in res/2x/.
TEST(PackedSheets, EveryFrameIsInItsSheetInsideTheTextureWithoutOverlap) {
    for (int d : {1, 2}) {
        SCOPED_TRACE("at " + std::to_string(d) + "x");
        const std::string res = kBinary + "/resources/res/" + (d == 2 ? "2x/" : "");
        if (!std::ifstream(res + "sprites.plist")) GTEST_SKIP() << "resources not built";
        const auto& m = manifest();
        size_t seen = 0;
        for (const auto& sheet : m.sheets) {
            std::string texture;
            std::vector<std::string> pages;
            auto frames = readPlist(res + sheet + ".plist", texture, &pages);
            EXPECT_EQ(texture, sheet + ".png");
            ASSERT_FALSE(pages.empty());
            EXPECT_EQ(pages[0], texture);
            std::vector<std::pair<int, int>> sizes;
            for (const std::string& page : pages) {
                sizes.push_back(pngSize(res + page));
                EXPECT_LE(sizes.back().first, 2048 * d) << page;
                EXPECT_LE(sizes.back().second, 2048 * d) << page;
            }
            std::vector<std::vector<PlistPiece>> placedOn(pages.size());
            for (const auto& [name, f] : frames) {
                ASSERT_LT(f.page, pages.size()) << name;
                auto [tw, th] = sizes[f.page];
                std::vector<PlistPiece>& placed = placedOn[f.page];
                ASSERT_EQ(m.frameSheet.count(name), 1u) << name;
                EXPECT_EQ(m.frameSheet.at(name), sheet) << name;
                // At 2x, a frame drawn only smaller has its detail's share of the pixels.
                const int detail = d == 1 || !m.detail.count(name) ? 100 : m.detail.at(name);
                EXPECT_EQ(f.w, (m.frames.at(name).first * d * detail + 99) / 100) << name;
                EXPECT_EQ(f.h, (m.frames.at(name).second * d * detail + 99) / 100) << name;
                // A key's tap rectangles lie inside its frame (design units).
                EXPECT_EQ(f.hit.size() % 4, 0u) << name;
                for (size_t i = 0; i + 3 < f.hit.size(); i += 4)
                    EXPECT_TRUE(f.hit[i + 2] > 0 && f.hit[i + 3] > 0 &&
                                f.hit[i] + f.hit[i + 2] <= m.frames.at(name).first &&
                                f.hit[i + 1] + f.hit[i + 3] <= m.frames.at(name).second)
                        << name << " has a tap rectangle outside its frame";
                // Its pieces: inside the frame and the texture, one pixel of ring and one of gap apart.
                for (const PlistPiece& p : f.pieces) {
                    EXPECT_TRUE(p.ox >= 0 && p.oy >= 0 && p.ox + p.w <= f.w && p.oy + p.h <= f.h)
                        << name << " has a piece outside its frame";
                    EXPECT_TRUE(p.x >= 1 && p.y >= 1 && p.x + p.w < tw && p.y + p.h < th)
                        << name << " touches the border";
                    for (const auto& o : placed)
                        EXPECT_FALSE(p.x - 1 < o.x + o.w + 1 && o.x - 1 < p.x + p.w + 1 &&
                                     p.y - 1 < o.y + o.h + 1 && o.y - 1 < p.y + p.h + 1)
                            << name << " has no padding to a neighbour";
                    placed.push_back(p);
                }
                ++seen;
            }
        }
        EXPECT_EQ(seen, m.frames.size());
        for (const auto& [name, size] : m.images)
            EXPECT_TRUE(std::ifstream(res + name).good()) << name;
    }
}

} // namespace

// A frame given less detail than 100 % is never drawn larger than that by a scene file: its node's
// scale and every scale key of its timeline (the code sets the same scales as the files).
TEST(ArtManifest, FramesWithLessDetailAreNeverDrawnLarger) {
    const auto& m = manifest();
    auto largest = [](const json& v) {
        if (v.is_number()) return std::abs(v.get<double>());
        double most = 0;
        for (const auto& x : v)
            most = std::max(most, std::abs(x.get<double>()));
        return most;
    };
    for (const auto& entry : std::filesystem::directory_iterator(kSource + "/content/scenes")) {
        if (entry.path().extension() != ".csb") continue;
        json scene = readJson(entry.path().string());
        std::map<std::string, std::string> frameOf; // node name -> frame
        std::map<std::string, double> scaleOf;
        std::function<void(const json&)> walk = [&](const json& n) {
            if (n.contains("frame") && n.contains("name")) {
                frameOf[n["name"]] = n["frame"];
                scaleOf[n["name"]] = n.contains("scale") ? largest(n["scale"]) : 1.0;
            }
            if (n.contains("children"))
                for (const auto& c : n["children"])
                    walk(c);
        };
        walk(scene["root"]);
        if (scene.contains("timeline") && scene["timeline"].contains("tracks"))
            for (const auto& t : scene["timeline"]["tracks"])
                if (t.value("property", "") == "scale" && t.contains("node") && t.contains("keys"))
                    for (const auto& k : t["keys"])
                        scaleOf[t["node"]] = std::max(scaleOf[t["node"]], largest(k["v"]));
        for (const auto& [node, frame] : frameOf) {
            auto d = m.detail.find(frame);
            if (d == m.detail.end()) continue;
            EXPECT_LE(scaleOf[node] * 100, d->second + 1e-9)
                << entry.path().filename() << " " << node << " draws " << frame << " at " << scaleOf[node];
        }
    }
}

// ---------------------------------------------------------------- the packing tool itself
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program without a shell; returns its exit status and what it wrote to stderr.
std::pair<int, std::string> runTool(const std::vector<std::string>& argv, const fs::path& errFile) {
    // The pointers borrow the strings in argv, which outlive the call, and the list has to end
    // with a null. The cast is needed because posix_spawnp takes non-const pointers.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to a file that is emptied for each run, so an earlier message cannot be
    // mistaken for this one. Standard output is dropped.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Searches PATH for a bare name, which is how rsvg-convert is found; the packing tool is given
    // with its full path. Failure comes back as the return value.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {-1, "cannot start " + argv[0]};
    int status = 0;
    // The wait comes before the file is read, otherwise the message could be incomplete, and it
    // also collects the finished child.
    waitpid(pid, &status, 0);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    // A program ended by a signal gives -1, the same as one that could not start. Real exit codes
    // are 0 to 255, so the two do not mix.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

class PackSheetsTool : public ::testing::Test {
protected:
    void SetUp() override {
        tool = kBinary + "/tools/art/pack-sheets";
        if (!fs::exists(tool)) GTEST_SKIP() << "pack-sheets not built";
        fs::create_directories(dir / "raster");
        fs::create_directories(dir / "out");
    }
    // A coloured rounded square rasterised by the same tool the build uses.
    void raster(const std::string& name, int w, int h) {
        fs::path svg = dir / "src.svg";
        std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
                           << "\"><rect width=\"" << w << "\" height=\"" << h
                           << "\" rx=\"4\" fill=\"#ff4d5e\"/></svg>";
        auto [rc, err] =
            runTool({"rsvg-convert", "--width=" + std::to_string(w), "--height=" + std::to_string(h),
                     "--output=" + (dir / "raster" / (name + ".png")).string(), svg.string()},
                    dir / "rsvg.err");
        ASSERT_EQ(rc, 0) << err;
    }
    std::pair<int, std::string> pack(const std::string& manifestJson) {
        std::ofstream(dir / "sheets.json") << manifestJson;
        return runPack({(dir / "sheets.json").string(), (dir / "raster").string(), (dir / "out").string()});
    }
    // The tool with these arguments; a cross build's tool runs through the same emulator as this
    // test (tools/test-arm64.sh).
    std::pair<int, std::string> runPack(const std::vector<std::string>& toolArgs) {
        std::vector<std::string> args{tool};
        args.insert(args.end(), toolArgs.begin(), toolArgs.end());
        if (const char* emulator = std::getenv("MT_TARGET_EMULATOR"); emulator && *emulator)
            args.insert(args.begin(), emulator);
        return runTool(args, dir / "pack.err");
    }
    static std::string entry(const std::string& name, int w, int h) {
        return "{\"name\": \"" + name + "\", \"svg\": \"x/" + name + ".svg\", \"size\": [" +
               std::to_string(w) + ", " + std::to_string(h) + "]}";
    }
    std::string tool;
    testsupport::TempDir tmp{"pack-sheets-test"}; // removed after the test
    fs::path dir{tmp.path()};
};

TEST_F(PackSheetsTool, PacksFramesAndWritesImages) {
    raster("a.png", 40, 30);
    raster("b.png", 20, 50);
    raster("c.jpg", 16, 16);
    auto [rc, err] = pack("{\"sheets\": [{\"name\": \"s\", \"frames\": [" + entry("a.png", 40, 30) + ", " +
                          entry("b.png", 20, 50) + "]}], \"images\": [" + entry("c.jpg", 16, 16) + "]}");
    ASSERT_EQ(rc, 0) << err;
    std::string texture;
    auto frames = readPlist((dir / "out" / "s.plist").string(), texture);
    EXPECT_EQ(texture, "s.png");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames["a.png"].w, 40);
    EXPECT_EQ(frames["a.png"].h, 30);
    EXPECT_EQ(frames["b.png"].w, 20);
    EXPECT_EQ(frames["b.png"].h, 50);
    auto [tw, th] = pngSize((dir / "out" / "s.png").string());
    EXPECT_EQ(tw % 4, 0) << "sides in steps of 4";
    EXPECT_EQ(th % 4, 0) << "sides in steps of 4";
    for (const auto& [name, f] : frames) {
        ASSERT_EQ(f.pieces.size(), 1u) << name << ": a filled rectangle is one piece";
        const PlistPiece& p = f.pieces[0];
        EXPECT_TRUE(p.ox == 0 && p.oy == 0 && p.w == f.w && p.h == f.h) << name;
        EXPECT_TRUE(p.x >= 1 && p.y >= 1 && p.x + p.w + 1 <= tw && p.y + p.h + 1 <= th)
            << name << " with its ring";
    }
    // Tight: the frames with their rings cover 2,668 pixels; powers of two took 64 x 128.
    EXPECT_LE(tw * th, 4096) << tw << " x " << th;
    std::ifstream jpg(dir / "out" / "c.jpg", std::ios::binary);
    unsigned char soi[2] = {};
    jpg.read(reinterpret_cast<char*>(soi), 2);
    EXPECT_TRUE(soi[0] == 0xFF && soi[1] == 0xD8) << "a .jpg image is written as JPEG";
    // The same input gives the same bytes: the build is reproducible.
    auto bytesOf = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string sheet = bytesOf(dir / "out" / "s.png"), list = bytesOf(dir / "out" / "s.plist");
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    ASSERT_EQ(pack("{\"sheets\": [{\"name\": \"s\", \"frames\": [" + entry("a.png", 40, 30) + ", " +
                   entry("b.png", 20, 50) + "]}], \"images\": [" + entry("c.jpg", 16, 16) + "]}")
                  .first,
              0);
    EXPECT_TRUE(bytesOf(dir / "out" / "s.png") == sheet);
    EXPECT_EQ(bytesOf(dir / "out" / "s.plist"), list);
}

// Two dots far apart in one frame are stored as two pieces, not the empty space between them; a
// key's frame (one that "shows" an instrument) says where it is drawn, in design units; at 2x the
// frame is twice the pixels and its tap rectangles the same.
TEST_F(PackSheetsTool, StoresOnlyThePiecesThatHoldTheDrawing) {
    const std::string dots = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"40\">"
                             "<circle cx=\"20\" cy=\"20\" r=\"10\" fill=\"#ff4d5e\"/>"
                             "<circle cx=\"180\" cy=\"20\" r=\"10\" fill=\"#3fa9ff\"/></svg>";
    std::ofstream(dir / "dots.svg") << dots;
    fs::create_directories(dir / "raster2");
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const fs::path raster = dir / (scale == 1 ? "raster" : "raster2");
        auto [rrc, rerr] =
            runTool({"rsvg-convert", "--width=" + std::to_string(200 * scale),
                     "--height=" + std::to_string(40 * scale), "--output=" + (raster / "k.png.png").string(),
                     (dir / "dots.svg").string()},
                    dir / "rsvg.err");
        ASSERT_EQ(rrc, 0) << rerr;
        std::ofstream(dir / "sheets.json")
            << "{\"sheets\": [{\"name\": \"s\", \"frames\": [{\"name\": \"k.png\", \"svg\": \"x/k.svg\", "
               "\"size\": [200, 40], \"shows\": \"drum\"}]}]}";
        auto [rc, err] = runPack(
            {(dir / "sheets.json").string(), raster.string(), (dir / "out").string(), std::to_string(scale)});
        ASSERT_EQ(rc, 0) << err;
        std::string texture;
        auto frames = readPlist((dir / "out" / "s.plist").string(), texture);
        const PlistFrame& f = frames["k.png"];
        EXPECT_EQ(f.w, 200 * scale);
        ASSERT_EQ(f.pieces.size(), 2u);
        int stored = 0;
        for (const PlistPiece& p : f.pieces)
            stored += p.w * p.h;
        EXPECT_LT(stored, f.w * f.h / 5) << "the gap between the dots is not stored";
        // Design units: about the two dots (10 units across) grown by the margin, each side alone.
        ASSERT_GE(f.hit.size(), 8u);
        for (size_t i = 0; i + 3 < f.hit.size(); i += 4)
            EXPECT_TRUE(f.hit[i] + f.hit[i + 2] <= 40 || f.hit[i] >= 160)
                << "a tap rectangle at x " << f.hit[i] << ", " << f.hit[i + 2] << " wide, reaches the gap";
    }
}

TEST_F(PackSheetsTool, RefusesBadInputWithAClearMessage) {
    raster("a.png", 40, 30);
    raster("big.png", 2048, 2048);
    struct Case {
        const char* what;
        std::string manifest;
        std::string expected; // part of the message
    };
    const std::vector<Case> cases = {
        {"raster of the wrong size",
         "{\"sheets\": [{\"name\": \"s\", \"frames\": [" + entry("a.png", 41, 30) + "]}]}",
         "a.png: rasterised at 40 x 30, manifest says 41 x 30"},
        {"missing raster", "{\"sheets\": [{\"name\": \"s\", \"frames\": [" + entry("none.png", 8, 8) + "]}]}",
         "none.png.png: cannot be read"},
        {"name with a path",
         "{\"sheets\": [{\"name\": \"s\", \"frames\": [" + entry("../evil.png", 8, 8) + "]}]}",
         "is not a plain file name"},
        {"duplicate name",
         "{\"sheets\": [{\"name\": \"s\", \"frames\": [" + entry("a.png", 40, 30) + ", " +
             entry("a.png", 40, 30) + "]}]}",
         "appears twice"},
        {"a frame too big for a sheet with its ring (big sheets are split into pages of whole frames)",
         "{\"sheets\": [{\"name\": \"s\", \"frames\": [" + entry("big.png", 2048, 2048) + "]}]}",
         "do not fit into 2048 x 2048"},
        {"not JSON", "{\"sheets\": [", "not a JSON object"},
    };
    for (const auto& c : cases) {
        auto [rc, err] = pack(c.manifest);
        EXPECT_EQ(rc, 1) << c.what;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.what << ": " << err;
    }
    EXPECT_FALSE(fs::exists(dir / "evil.png"));
    EXPECT_FALSE(fs::exists(dir / "out" / "s.plist")) << "nothing is written for a bad manifest";
}

} // namespace

// ---------------------------------------------------------------- through the engine's loader

namespace {

// Loads the scenes with the engine itself instead of reading the JSON, from the built resources.
// The engine's objects are shared by the whole process, so the director is reset both before and
// after each test.
class EngineLoadedScenes : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(kBinary + "/resources");
        files.addSearchPath("res");
        eng::installEngineServices();
        // The sheets' frames go into the shared cache before any scene is created, so that sprites
        // can find their pictures by frame name. The list is the loading screen's own, so a sheet
        // missing there shows up here.
        for (const std::string& sheet : LoadingScene::sheetNames())
            eng::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }
};

// The casts accept derived classes too, so a screen may get a more specific type than it asks for.
// Kind::Node accepts anything, as in the check of the files.
bool hasKind(eng::Node* n, Kind k) {
    switch (k) {
    case Kind::Node:
        return true;
    case Kind::Sprite:
        return dynamic_cast<eng::Sprite*>(n) != nullptr;
    case Kind::Button:
        return dynamic_cast<eng::ui::Button*>(n) != nullptr;
    case Kind::Text:
        return dynamic_cast<eng::ui::Text*>(n) != nullptr;
    case Kind::ScrollView:
        return dynamic_cast<eng::ui::ScrollView*>(n) != nullptr;
    }
    return false;
}

} // namespace

TEST_F(EngineLoadedScenes, EveryFileLoadsAndHasTheNodesItsScreenLooksUpWithTheirKinds) {
    for (const auto& [file, needs] : screenNeeds()) {
        eng::Node* root = eng::SceneReader::createNodeWithFile(file);
        ASSERT_NE(root, nullptr) << eng::SceneReader::lastError();
        // Holds a reference of its own while the nodes are examined; the release at the end of the
        // loop body gives it back before the next file is loaded.
        root->retain();
        for (const auto& need : needs) {
            eng::Node* parent = need.parent.empty() ? root : root->findDescendant(need.parent);
            ASSERT_NE(parent, nullptr) << file << ": " << need.parent;
            eng::Node* n = parent->findDescendant(need.name);
            ASSERT_NE(n, nullptr) << file << ": no node " << need.name;
            EXPECT_TRUE(hasKind(n, need.kind))
                << file << ": " << need.name << " is not a " << typeName(need.kind);
            if (need.key) {
                EXPECT_GE(n->getTag(), 0) << file << ": key " << need.name;
            }
            if (need.kind == Kind::Sprite) {
                auto* s = static_cast<eng::Sprite*>(n);
                // A sprite of the right type can still lack a picture when its frame name was not
                // resolved, which a check of the type alone would not show.
                EXPECT_NE(s->getSpriteFrame(), nullptr) << file << ": " << need.name << " shows no picture";
            }
        }
        // The file itself decides whether a timeline is expected, so scenes without animation are
        // not asked for one.
        if (scene(file).contains("timeline")) {
            eng::ActionTimeline* t = eng::SceneReader::createTimeline(file);
            EXPECT_NE(t, nullptr) << eng::SceneReader::lastError();
            if (t) {
                EXPECT_GT(t->getEndFrame(), 0) << file;
            }
        }
        root->release();
    }
}
