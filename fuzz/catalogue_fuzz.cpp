// The catalogue load: the bytes of a cached "apps.plist" to the AppItem list, through the
// application object's own load (the writable directory is a private temporary one).
#include "app/AppShell.h"
#include "engine/io/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Catalogue {
    std::string dir;
    AppShell shell; // never launched: only its catalogue load runs
    AppItemList apps;

    Catalogue() {
        char pattern[] = "/tmp/mt-fuzz-catalogue-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        dir = std::string(pattern) + "/";
        eng::FileUtils::getInstance().setWritablePath(dir);
        shell.promotedApps = &apps;
    }
    ~Catalogue() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Catalogue c;
    // A plain write: the load is what is fuzzed, not the atomic replacement.
    std::ofstream(c.dir + "apps.plist", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    c.shell.loadOurApps();
    // The toy keeps its records for the whole run; here each run's go, or they would pile up.
    for (AppItem* app : c.apps)
        delete app;
    c.apps.clear();
    return 0;
}
