/*
 * Converts between XML property-list text and Value trees, using pugixml for the XML itself.
 * parse() loads the text, unwraps an optional <plist> element and hands the object inside to
 * Reader, whose read() recurses through arrays and dicts until it meets scalars. The first failure
 * stops the whole descent: each level returns false at once, and parse() then gives a Null Value
 * and the message. parseMap() and parseVector() add a check on the kind of the root. write() goes
 * the other way, with writeValue() recursing over the Value and appending elements to a new
 * document.
 */
#include "engine/io/Plist.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace eng::plist {

namespace {

// These four are the white-space characters of XML. Unlike std::isspace, the test does not depend
// on the locale and is defined for negative char values.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Text that is all white space gives "": b runs up to e, and the second loop then has nothing left
// to do.
std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Turns one element and everything below it into a Value. A caller looks at error only after
// read() has returned false, since success does not touch it.
class Reader {
public:
    std::string error;

    // The caller passes the depth of the node itself and the root counts as 1, so 128 nested
    // containers are read and a 129th level is refused before it can use more stack.
    bool read(pugi::xml_node node, int depth, Value& out) {
        if (depth > kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        std::string_view kind = node.name();
        if (kind == "dict") return readDict(node, depth, out);
        if (kind == "array") return readArray(node, depth, out);
        if (kind == "true" || kind == "false") {
            // Even white space counts as a child here: parse() keeps it when it is the sole
            // content, so "<true> </true>" is refused.
            if (node.first_child()) return fail("<" + std::string(kind) + "/> must be empty");
            out = Value(kind == "true");
            return true;
        }
        // The text is collected before the kind is checked, so an unknown element with a child
        // element is reported through that child: <foo><bar/></foo> gives "unexpected <bar> inside
        // <foo>".
        std::string text;
        if (!textOf(node, text)) return false;
        if (kind == "string") {
            out = Value(std::move(text));
        } else if (kind == "integer") {
            return readInteger(trimmed(text), out);
        } else if (kind == "real") {
            return readReal(trimmed(text), out);
        } else if (kind == "data") {
            // Base64 ignores white space; the lines a writer wraps it in are not content.
            text.erase(std::remove_if(text.begin(), text.end(), isSpace), text.end());
            out = Value(std::move(text));
        } else if (kind == "date") {
            // Dates and data both end up as plain text with no record of their kind, so write()
            // would emit them as <string>.
            out = Value(trimmed(text));
        } else {
            return fail("unknown element <" + std::string(kind) + ">");
        }
        return true;
    }

private:
    // Returns false so that callers can store the message and leave in one statement.
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    static bool isContent(pugi::xml_node n) {
        return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
    }

    // Joins the pieces, because a CDATA section or a comment splits the text into several nodes:
    // "a<![CDATA[b]]>c" gives "abc". An element without content leaves text empty, which is a
    // valid <string> but fails as a number.
    bool textOf(pugi::xml_node node, std::string& text) {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (isContent(c)) {
                text += c.value();
            } else if (c.type() == pugi::node_element) {
                return fail("unexpected <" + std::string(c.name()) + "> inside <" + node.name() + ">");
            }
        }
        return true;
    }

    bool readInteger(const std::string& text, Value& out) {
        // strtoll reports overflow through errno but never resets it, so an ERANGE left by an
        // earlier call would reject a good number.
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be used up: "12abc" stops at 'a' and "0x1F" at 'x'. Empty text needs
        // its own test, because end then points at the terminator and the second check would pass.
        if (text.empty() || *end != '\0' || errno == ERANGE)
            return fail("<integer> '" + text + "' is not a 64-bit integer");
        out = Value(v);
        return true;
    }

    // strtod also accepts exponents and the words "inf" and "nan", which is how writeValue()
    // prints such doubles.
    bool readReal(const std::string& text, Value& out) {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') return fail("<real> '" + text + "' is not a number");
        out = Value(v);
        return true;
    }

    bool readArray(pugi::xml_node node, int depth, Value& out) {
        ValueVector items;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
                // Indentation between items is dropped by the XML parser, but white space that is
                // the only content of the array still arrives as a node and must not count as
                // text.
                if (isContent(c) && !trimmed(c.value()).empty()) return fail("text inside <array>");
                continue;
            }
            Value item;
            if (!read(c, depth + 1, item)) return false;
            items.push_back(std::move(item));
        }
        out = Value(std::move(items));
        return true;
    }

    // Takes the children in pairs, a <key> and then the element after it. out is assigned only at
    // the end, so a failure leaves it untouched.
    bool readDict(pugi::xml_node node, int depth, Value& out) {
        ValueMap entries;
        pugi::xml_node c = node.first_child();
        // Returns the next element at or after n, skipping blank text. An empty node means either
        // the end of the dict or stray text; ok tells the two apart.
        auto nextElement = [this](pugi::xml_node n, bool& ok) {
            for (; n; n = n.next_sibling()) {
                if (n.type() == pugi::node_element) return n;
                if (isContent(n) && !trimmed(n.value()).empty()) {
                    ok = fail("text inside <dict>");
                    return pugi::xml_node();
                }
            }
            return n;
        };
        bool ok = true;
        while ((c = nextElement(c, ok))) {
            if (std::string_view(c.name()) != "key")
                return fail("<dict> holds <" + std::string(c.name()) + "> where a <key> belongs");
            std::string key;
            if (!textOf(c, key)) return false;
            pugi::xml_node valueNode = nextElement(c.next_sibling(), ok);
            if (!ok) return false;
            // Two keys in a row are not caught here: the second <key> is taken as the value and
            // read() refuses it as an unknown element.
            if (!valueNode) return fail("dict key '" + key + "' has no value");
            Value v;
            if (!read(valueNode, depth + 1, v)) return false;
            // A repeated key keeps its last value, as other readers of the format do.
            entries.insert_or_assign(std::move(key), std::move(v));
            c = valueNode.next_sibling();
        }
        // Stray text where a key was expected ends the loop just as the end of the dict does, so
        // it has to be told apart here.
        if (!ok) return false;
        out = Value(std::move(entries));
        return true;
    }
};

const char* kindName(const Value& v) {
    switch (v.getType()) {
    case Value::Type::Null:
        return "nothing";
    case Value::Type::Bool:
        return "a boolean";
    case Value::Type::Integer:
        return "an integer";
    case Value::Type::Float:
    case Value::Type::Double:
        return "a real";
    case Value::Type::String:
        return "a string";
    case Value::Type::Vector:
        return "an array";
    case Value::Type::Map:
        return "a dict";
    }
    return "?";
}

// Appends the element for v under parent, or nothing for Null. An array therefore gets shorter
// when it holds Nulls.
void writeValue(pugi::xml_node parent, const Value& v) {
    switch (v.getType()) {
    case Value::Type::Null:
        return;
    case Value::Type::Bool:
        parent.append_child(v.asBool() ? "true" : "false");
        return;
    case Value::Type::Integer:
        parent.append_child("integer").text().set(v.asString().c_str());
        return;
    case Value::Type::Float:
    case Value::Type::Double: {
        // Enough digits that reading the file back gives the same number (a float widens
        // exactly, so it comes back as the same float).
        char buf[40];
        // 17 significant digits identify a double exactly, so 0.1 is written as
        // 0.10000000000000001. The longest results, such as -1.7976931348623157e+308, take 24
        // characters and fit the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
        parent.append_child("real").text().set(buf);
        return;
    }
    case Value::Type::String:
        parent.append_child("string").text().set(v.asString().c_str());
        return;
    case Value::Type::Vector: {
        pugi::xml_node array = parent.append_child("array");
        for (const Value& item : v.asValueVector())
            writeValue(array, item);
        return;
    }
    case Value::Type::Map: {
        pugi::xml_node dict = parent.append_child("dict");
        std::vector<const ValueMap::value_type*> entries;
        for (const auto& e : v.asValueMap()) {
            // A Null entry is dropped together with its key, since a key without a value would
            // make the file unreadable for readDict(). The pointers are used after this loop, so
            // they rely on asValueMap() referring to the map inside v, not to a temporary copy.
            if (!e.second.isNull()) entries.push_back(&e);
        }
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (auto* e : entries) {
            dict.append_child("key").text().set(e->first.c_str());
            writeValue(dict, e->second);
        }
        return;
    }
    }
}

} // namespace

Value parse(std::string_view xml, std::string* error) {
    auto failed = [error](std::string message) {
        if (error) *error = std::move(message);
        return Value();
    };
    pugi::xml_document doc;
    // Keep a string that is nothing but spaces; entities beyond the XML built-ins are never
    // expanded, so a document cannot pull in other files.
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        return failed("XML error at offset " + std::to_string(parsed.offset) + ": " + parsed.description());
    }
    pugi::xml_node root = doc.document_element();
    if (!root) return failed("no root element");
    // The wrapper is optional: a document whose root is directly a <dict> or another object is
    // read as well.
    if (std::string_view(root.name()) == "plist") {
        pugi::xml_node object;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (object) return failed("<plist> holds more than one object");
            object = c;
        }
        if (!object) return failed("<plist> is empty");
        root = object;
    }
    Reader reader;
    Value out;
    if (!reader.read(root, 1, out)) return failed(reader.error);
    // Clears what an earlier call may have left, so callers can use an empty error as the sign of
    // success.
    if (error) error->clear();
    return out;
}

ValueMap parseMap(std::string_view xml, std::string* error) {
    Value root = parse(xml, error);
    if (root.isMap()) return root.asValueMap();
    // A Null root means parse() has already failed and set its own message, which is more precise
    // and must not be overwritten.
    if (error && !root.isNull()) *error = std::string("root is ") + kindName(root) + ", not a dict";
    return {};
}

ValueVector parseVector(std::string_view xml, std::string* error) {
    Value root = parse(xml, error);
    if (root.isVector()) return root.asValueVector();
    if (error && !root.isNull()) *error = std::string("root is ") + kindName(root) + ", not an array";
    return {};
}

// A Null root gives an empty <plist>, which parse() reports as an error when it is read back.
std::string write(const Value& root) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, root);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace eng::plist
