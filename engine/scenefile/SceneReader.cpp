/*
 * Turns scene text, from a file or from memory, into a node tree or a timeline. A file load goes
 * through readFile first; from there both kinds of load share the nesting check, the JSON parse
 * and the check of the top-level keys in parseDocument, and then hand the matching member to
 * buildNode or readTimeline. A Context made for each call carries the first error through these
 * steps, and report copies it into the one text that lastError returns.
 */
#include "engine/scenefile/SceneReader.h"

#include "engine/scene/Node.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneParse.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace eng {

using scenefile::Context;
using scenefile::Json;

namespace {

std::string& lastErrorText() {
    static std::string e;
    return e;
}

// An empty function means that names are opened as they stand; setting null through
// setFileResolver brings that state back.
std::function<std::string(const std::string&)>& resolver() {
    static std::function<std::string(const std::string&)> r;
    return r;
}

const char* const kFormat = "mt-scene/1";

bool readFile(Context& c, const std::string& name, std::string& text) {
    std::string path = resolver() ? resolver()(name) : name;
    if (path.empty()) return c.fail("", "file not found");
    std::ifstream in(path, std::ios::binary);
    if (!in) return c.fail("", "cannot open " + path);
    // The size is found and compared before the buffer grows, so a huge file costs no memory.
    // Binary mode makes this count equal to the bytes read; exactly 16777216 bytes still pass.
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size < 0) return c.fail("", "cannot read " + path);
    if (size_t(size) > SceneReader::kMaxFileBytes) return c.fail("", "file too large");
    in.seekg(0);
    text.resize(size_t(size));
    if (!in.read(text.data(), size)) return c.fail("", "cannot read " + path);
    return true;
}

// Refuses deep nesting before parsing, so no later step can recurse without bound.
bool checkNesting(Context& c, const std::string& text) {
    // With kMaxDepth 64 the limit is 136 open brackets, and the 137th fails.
    const int limit = SceneReader::kMaxDepth * 2 + 8; // a node level is two JSON levels deep
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            // Brackets inside strings must not count, and an escaped quote must not end the
            // string, or the text after it would be taken for structure.
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '{' || ch == '[') {
            if (++depth > limit) return c.fail("", "nested too deeply");
        } else if (ch == '}' || ch == ']') {
            // Unmatched or wrongly paired brackets pass here; the parser refuses them.
            --depth;
        }
    }
    return true;
}

// The place the parser has reached, in the form other errors use ("root.children[2].size[1]"),
// kept by the parser's callback: a value the library itself refuses (a number beyond double
// range, 1e400) is then reported where it stands.
class ParsePlace {
public:
    // Opening a bracket pushes a level, closing it pops one. An array's index moves on after an
    // element is complete, so during a failing element it still names that element: after two good
    // values it is 2. Returning true tells the parser to keep the value.
    bool step(Json::parse_event_t event, const Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
        case E::object_start:
            levels_.push_back({false, 0, {}});
            break;
        case E::array_start:
            levels_.push_back({true, 0, {}});
            break;
        case E::key:
            if (!levels_.empty() && parsed.is_string()) levels_.back().key = parsed.get<std::string>();
            break;
        case E::object_end:
        // The closed container was itself an element of its parent, so after the pop the parent's
        // index advances as for a plain value.
        case E::array_end:
            if (!levels_.empty()) levels_.pop_back();
            [[fallthrough]];
        case E::value:
            if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
            break;
        }
        return true;
    }
    std::string place() const {
        std::string p;
        for (const Level& l : levels_)
            p = l.array ? scenefile::index(p, l.index) : l.key.empty() ? p : scenefile::key(p, l.key.c_str());
        return p;
    }

private:
    struct Level {
        bool array;
        size_t index;
        std::string key;
    };
    std::vector<Level> levels_;
};

bool parseDocument(Context& c, const std::string& text, Json& doc) {
    if (!checkNesting(c, text)) return false;
    ParsePlace where;
    try {
        doc = Json::parse(
            text, [&](int, Json::parse_event_t event, Json& parsed) { return where.step(event, parsed); });
    } catch (const Json::parse_error& e) {
        // The library's message names the line and column.
        std::string what = e.what();
        // Drops the library's bracketed exception id from the front of the message.
        auto pos = what.find("parse error");
        return c.fail("", "invalid JSON: " + (pos == std::string::npos ? what : what.substr(pos)));
    } catch (const Json::out_of_range&) {
        return c.fail(where.place(), "number out of range");
    } catch (const Json::exception& e) {
        return c.fail(where.place(), std::string("invalid JSON: ") + e.what());
    }
    if (!doc.is_object()) return c.fail("", "expected an object at the top");
    if (!scenefile::checkKeys(c, doc, "", {{"format", "root", "timeline"}})) return false;
    auto f = doc.find("format");
    // A missing "format" is accepted; one that is present must match kFormat exactly.
    if (f != doc.end() && (!f->is_string() || f->get<std::string>() != kFormat))
        return c.fail("format", std::string("expected \"") + kFormat + "\"");
    return true;
}

// Runs after a success too, where the empty error clears the text of an earlier failure.
void report(const Context& c) {
    lastErrorText() = c.error;
    if (!c.error.empty()) std::fprintf(stderr, "SceneReader: %s\n", c.error.c_str());
}

Node* nodeFromText(Context& c, const std::string& text) {
    Json doc;
    if (!parseDocument(c, text, doc)) return nullptr;
    auto root = doc.find("root");
    if (root == doc.end()) {
        c.fail("root", "missing");
        return nullptr;
    }
    Node* n = scenefile::buildNode(c, *root, "root", 0);
    // A recorded error outweighs a returned node, so a partly built tree is not handed out.
    return c.error.empty() ? n : nullptr;
}

ActionTimeline* timelineFromText(Context& c, const std::string& text) {
    Json doc;
    if (!parseDocument(c, text, doc)) return nullptr;
    ActionTimeline* t = ActionTimeline::create();
    // A "root" is not required here, and nodeFromText likewise does not read the contents of
    // "timeline".
    auto tl = doc.find("timeline");
    if (tl != doc.end() && !scenefile::readTimeline(c, *tl, "timeline", *t)) return nullptr;
    return t;
}

} // namespace

Node* SceneReader::createNodeWithText(const std::string& text, const std::string& name) {
    Context c{name, {}};
    Node* n = nodeFromText(c, text);
    report(c);
    return n;
}

ActionTimeline* SceneReader::createTimelineWithText(const std::string& text, const std::string& name) {
    Context c{name, {}};
    ActionTimeline* t = timelineFromText(c, text);
    report(c);
    return t;
}

Node* SceneReader::createNodeWithFile(const std::string& name) {
    Context c{name, {}};
    std::string text;
    Node* n = readFile(c, name, text) ? nodeFromText(c, text) : nullptr;
    report(c);
    return n;
}

ActionTimeline* SceneReader::createTimeline(const std::string& name) {
    Context c{name, {}};
    std::string text;
    ActionTimeline* t = readFile(c, name, text) ? timelineFromText(c, text) : nullptr;
    report(c);
    return t;
}

// The reference is to the shared text, which the next create call overwrites; copy it to keep it.
const std::string& SceneReader::lastError() {
    return lastErrorText();
}

void SceneReader::setFileResolver(std::function<std::string(const std::string&)> r) {
    resolver() = std::move(r);
}

} // namespace eng
