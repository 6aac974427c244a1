#include "ArtManifest.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace art {

// "bell1.png" passes, "../a.png" fails on its leading dot and "a/b.png" on the slash. Bytes
// outside ASCII fail as well.
bool isSafeResourceName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

int rasterSide(int side, int scale, int detail) {
    return scale == 1 ? side : (side * scale * detail + 99) / 100;
}

namespace {

bool readEntry(const nlohmann::json& j, const std::string& where, FrameEntry& e, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("svg") ||
        !j["svg"].is_string() || !j.contains("size") || !j["size"].is_array() || j["size"].size() != 2 ||
        !j["size"][0].is_number_integer() || !j["size"][1].is_number_integer()) {
        error = where + ": expected {\"name\": string, \"svg\": string, \"size\": [w, h]}";
        return false;
    }
    e.name = j["name"].get<std::string>();
    e.svg = j["svg"].get<std::string>();
    e.width = j["size"][0].get<int>();
    e.height = j["size"][1].get<int>();
    e.key = j.contains("shows");
    if (j.contains("detail")) {
        if (!j["detail"].is_number_integer() || j["detail"].get<int>() < 50 || j["detail"].get<int>() > 100) {
            error = where + ".detail: must be a whole percentage from 50 to 100";
            return false;
        }
        e.detail = j["detail"].get<int>();
    }
    if (!isSafeResourceName(e.name)) {
        error = where + ".name: \"" + e.name + "\" is not a plain file name";
        return false;
    }
    if (e.width <= 0 || e.height <= 0 || e.width > 2048 || e.height > 2048) {
        error = where + ".size: must be 1 to 2048 pixels each way";
        return false;
    }
    return true;
}

} // namespace

bool loadArtManifest(const std::string& path, ArtManifest& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    // The last argument turns exceptions off: bad syntax gives a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    std::set<std::string> seen;
    // insert() reports false in second when the name is already there, so one call both tests and
    // records it.
    auto unique = [&](const std::string& name, const std::string& where) {
        if (seen.insert(name).second) return true;
        error = path + ": " + where + ": \"" + name + "\" appears twice";
        return false;
    };
    if (!j.contains("sheets") || !j["sheets"].is_array()) {
        error = path + ": sheets: expected an array";
        return false;
    }
    for (size_t s = 0; s < j["sheets"].size(); ++s) {
        const auto& js = j["sheets"][s];
        std::string where = "sheets[" + std::to_string(s) + "]";
        if (!js.is_object() || !js.contains("name") || !js["name"].is_string() || !js.contains("frames") ||
            !js["frames"].is_array()) {
            error = path + ": " + where + ": expected {\"name\": string, \"frames\": [...]}";
            return false;
        }
        SheetEntry sheet;
        sheet.name = js["name"].get<std::string>();
        if (!isSafeResourceName(sheet.name)) {
            error = path + ": " + where + ".name: not a plain file name";
            return false;
        }
        for (size_t f = 0; f < js["frames"].size(); ++f) {
            FrameEntry e;
            std::string fw = where + ".frames[" + std::to_string(f) + "]";
            // readEntry comes first because it fills in e.name. It gets the path within its
            // location text, while unique adds the path itself and so takes fw alone.
            if (!readEntry(js["frames"][f], path + ": " + fw, e, error) || !unique(e.name, fw)) return false;
            sheet.frames.push_back(e);
        }
        out.sheets.push_back(std::move(sheet));
    }
    // Images may be left out, whereas the sheets array is required, though it may be empty.
    if (j.contains("images")) {
        if (!j["images"].is_array()) {
            error = path + ": images: expected an array";
            return false;
        }
        for (size_t i = 0; i < j["images"].size(); ++i) {
            FrameEntry e;
            std::string iw = "images[" + std::to_string(i) + "]";
            if (!readEntry(j["images"][i], path + ": " + iw, e, error) || !unique(e.name, iw)) return false;
            out.images.push_back(e);
        }
    }
    return true;
}

} // namespace art
