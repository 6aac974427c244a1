#include "engine/io/Plist.h"

#include <gtest/gtest.h>

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;
namespace plist = eng::plist;

namespace {

std::string document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

TEST(Plist, ReadsACatalogueOfDicts) {
    const std::string xml = document(R"(<array>
  <dict>
    <key>AppID</key><string>123456789</string>
    <key>AppName</key><string>Piano &amp; Friends</string>
    <key>AppCategory</key><string>For Toddlers</string>
    <key>Padding</key><string>  two spaces  </string>
    <key>Blank</key><string>   </string>
    <key>Empty</key><string/>
  </dict>
  <dict>
    <key>AppID</key><integer>1234567890123</integer>
    <key>Rating</key><real>4.5</real>
    <key>Free</key><true/>
    <key>Paid</key><false/>
    <key>Negative</key><integer> -7 </integer>
    <key>Icon</key><data>
      iVBORw0K
      GgoAAAAN
    </data>
    <key>Released</key><date>2014-05-01T10:00:00Z</date>
    <key>Notes</key><string><![CDATA[<b>bold</b>]]></string>
  </dict>
  <dict/>
</array>)");
    std::string error = "stale";
    ValueVector apps = plist::parseVector(xml, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(apps.size(), 3u);

    const ValueMap& first = apps[0].asValueMap();
    EXPECT_EQ(first.at("AppID").asString(), "123456789");
    EXPECT_EQ(first.at("AppName").asString(), "Piano & Friends");
    EXPECT_EQ(first.at("AppCategory").asString(), "For Toddlers");
    EXPECT_EQ(first.at("Padding").asString(), "  two spaces  ");
    EXPECT_EQ(first.at("Blank").asString(), "   ");
    EXPECT_EQ(first.at("Empty").asString(), "");

    // Numbers and booleans read as text the way the catalogue takes every value.
    const ValueMap& second = apps[1].asValueMap();
    EXPECT_TRUE(second.at("AppID").isInteger());
    EXPECT_EQ(second.at("AppID").asString(), "1234567890123");
    EXPECT_EQ(second.at("Rating").asString(), "4.5");
    EXPECT_EQ(second.at("Free").asString(), "true");
    EXPECT_EQ(second.at("Paid").asString(), "false");
    EXPECT_EQ(second.at("Negative").asInt(), -7);
    EXPECT_EQ(second.at("Icon").asString(), "iVBORw0KGgoAAAAN");
    EXPECT_EQ(second.at("Released").asString(), "2014-05-01T10:00:00Z");
    EXPECT_EQ(second.at("Notes").asString(), "<b>bold</b>");

    EXPECT_TRUE(apps[2].isMap());
    EXPECT_TRUE(apps[2].asValueMap().empty());
}

TEST(Plist, WrittenValuesReadBackEqual) {
    ValueMap app{{"AppID", Value("000000001")},
                 {"AppName", Value("YouTube <&> \"quotes\"")},
                 {"Count", Value(int64_t{-1} << 40)},
                 {"Scale", Value(0.84507042253521125)},
                 {"On", Value(true)},
                 {"Off", Value(false)},
                 {"Spaces", Value(" x ")},
                 {"Nothing", Value("")},
                 {"Keys", Value(ValueVector{Value(1), Value("two")})},
                 {"Nested", Value(ValueMap{{"deeper", Value(ValueMap{{"x", Value(1.5)}})}})}};
    Value root(ValueVector{Value(app), Value(ValueMap{}), Value(ValueVector{})});
    std::string error;
    Value back = plist::parse(plist::write(root), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(back, root);
    EXPECT_EQ(plist::write(root), plist::write(back)); // stable output

    // The format has one kind of real: a float comes back as a double of the same value.
    Value volume = plist::parse(plist::write(Value(ValueVector{Value(0.3f)}))).asValueVector().at(0);
    EXPECT_EQ(volume.getType(), Value::Type::Double);
    EXPECT_EQ(volume.asFloat(), 0.3f);
}

TEST(Plist, MalformedDocumentsGiveNothingAndSayWhy) {
    struct Case {
        const char* what;
        std::string xml;
        std::string errorStart;
    };
    const Case cases[] = {
        {"empty input", "", "XML error"},
        {"not XML", "this is not a property list", "XML error"},
        {"truncated download", document("<array><dict><key>AppID</key><string>1</str"), "XML error"},
        {"unclosed element", "<plist><array><string>a</string></plist>", "XML error"},
        {"empty plist", document(""), "<plist> is empty"},
        {"two roots", document("<dict/><array/>"), "<plist> holds more than one object"},
        {"unknown element", document("<array><blob/></array>"), "unknown element <blob>"},
        {"bad integer", document("<array><integer>12abc</integer></array>"), "<integer> '12abc'"},
        {"integer beyond 64 bits", document("<array><integer>99999999999999999999</integer></array>"),
         "<integer> '99999999999999999999'"},
        {"bad real", document("<array><real>fast</real></array>"), "<real> 'fast'"},
        {"key without a value", document("<dict><key>AppID</key></dict>"), "dict key 'AppID' has no value"},
        {"value without a key", document("<dict><string>x</string></dict>"), "<dict> holds <string>"},
        {"element inside a string", document("<array><string>a<b/></string></array>"), "unexpected <b>"},
        {"text in an array", document("<array>loose<string>a</string></array>"), "text inside <array>"},
        {"content in true", document("<array><true>no</true></array>"), "<true/> must be empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_TRUE(plist::parse(c.xml, &error).isNull());
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_TRUE(plist::parseVector(c.xml).empty());
        EXPECT_TRUE(plist::parseMap(c.xml).empty());
    }
}

TEST(Plist, ARootOfTheOtherKindGivesAnEmptyResult) {
    std::string error;
    EXPECT_TRUE(plist::parseVector(document("<dict><key>a</key><string>b</string></dict>"), &error).empty());
    EXPECT_EQ(error, "root is a dict, not an array");
    EXPECT_TRUE(plist::parseMap(document("<array><string>b</string></array>"), &error).empty());
    EXPECT_EQ(error, "root is an array, not a dict");
    EXPECT_TRUE(plist::parseVector(document("<string>just text</string>"), &error).empty());
    EXPECT_EQ(error, "root is a string, not an array");

    // An element of the wrong kind inside a good list is the caller's to skip.
    ValueVector mixed = plist::parseVector(document("<array><string>x</string><dict/></array>"));
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_TRUE(mixed[0].asValueMap().empty());
}

TEST(Plist, DeepNestingIsRefusedNotRecursedInto) {
    auto nested = [](int depth) {
        std::string xml;
        for (int i = 0; i < depth; ++i)
            xml += "<array>";
        for (int i = 0; i < depth; ++i)
            xml += "</array>";
        return document(xml);
    };
    std::string error;
    EXPECT_TRUE(plist::parse(nested(plist::kMaxDepth), &error).isVector()) << error;
    EXPECT_TRUE(plist::parse(nested(plist::kMaxDepth + 1), &error).isNull());
    EXPECT_EQ(error, "nesting deeper than 128 levels");
    EXPECT_TRUE(plist::parse(nested(200000), &error).isNull());
}

TEST(Plist, EntitiesCannotReachOtherFiles) {
    const std::string xml = "<?xml version=\"1.0\"?>\n"
                            "<!DOCTYPE plist [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
                            "<plist><array><string>&secret;</string></array></plist>";
    ValueVector v = plist::parseVector(xml);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].asString().find("root:"), std::string::npos);
}

} // namespace
