# The toy's library (app, helpers, instruments, navigation, extras, host) for the native and the
# web builds; MT_TOY_EXCLUDE names the host bridge the build does not use.
file(GLOB_RECURSE TOY_SRC CONFIGURE_DEPENDS
  app/*.cpp helpers/*.cpp instruments/*.cpp navigation/*.cpp extras/*.cpp host/*.cpp)
list(FILTER TOY_SRC EXCLUDE REGEX "${MT_TOY_EXCLUDE}")
add_library(toy STATIC ${TOY_SRC})
target_link_libraries(toy PUBLIC engine_core PRIVATE project_warnings)
# Built-in promotion addresses (the host may replace them at run time: docs/host-bridge.md).
# An empty base address fetches nothing and shows the cached catalogue, if any.
set(MT_PROMOTION_BASE_URL "" CACHE STRING "Promotion server base address, ending in apps/")
set(MT_PROMOTION_VIDEO_LINK "http://promo.musictoy.example/youtube.php" CACHE STRING "Link of the fixed YouTube entry")
set(MT_EXTRAS_PAGE_LINK "https://www.musictoy.example/extras/" CACHE STRING "Link of the fixed Extras entry")
set_property(SOURCE extras/PromotedApps.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  MT_PROMOTION_BASE_URL="${MT_PROMOTION_BASE_URL}" MT_PROMOTION_VIDEO_LINK="${MT_PROMOTION_VIDEO_LINK}"
  MT_EXTRAS_PAGE_LINK="${MT_EXTRAS_PAGE_LINK}")
