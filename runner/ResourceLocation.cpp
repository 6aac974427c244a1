/*
 * Picks the resource root: with the install option, a path relative to the library's own file,
 * taken when it holds a res folder; otherwise the compiled-in path.
 */
#include "runner/ResourceLocation.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

#ifndef MT_RESOURCE_DIR
#define MT_RESOURCE_DIR "resources"
#endif

std::string defaultResourceDir() {
#ifdef MT_INSTALLED_RESOURCES_FROM_LIB
    // The library's own file, wherever the package put the prefix: no build folder needed.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&defaultResourceDir), &info) && info.dli_fname) {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Symlinks are resolved first, so the relative step starts at the library's real folder.
        fs::path lib = fs::weakly_canonical(fs::path(info.dli_fname), ec);
        if (!ec) {
            fs::path installed = (lib.parent_path() / MT_INSTALLED_RESOURCES_FROM_LIB).lexically_normal();
            if (fs::is_directory(installed / "res", ec)) return installed.string();
        }
    }
#endif
    return MT_RESOURCE_DIR;
}
