// The property-list reader: catalogues from the promotion server, sprite sheets, settings.
// Whatever it reads must also survive being written out and read again.
#include "engine/io/Plist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    const eng::Value root = eng::plist::parse(xml, &error);
    if (!root.isNull()) (void)eng::plist::parse(eng::plist::write(root));
    (void)eng::plist::parseVector(xml);
    return 0;
}
