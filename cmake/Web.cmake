# The web build (the web preset, emscripten): the engine and the toy as one WebAssembly program
# and the folder a static server serves (build/web/site). The C libraries come from
# tools/web/build-libs.sh (MT_WEB_LIBS); the resource tree from a native build (MT_RESOURCES),
# whose content tools run on this machine.
set(MT_WEB_LIBS "" CACHE PATH "Prefix of the C libraries built for the web (tools/web/build-libs.sh)")
set(MT_RESOURCES "${CMAKE_SOURCE_DIR}/build/default/resources" CACHE PATH "A native build's resource tree")
if(NOT EXISTS "${MT_WEB_LIBS}/lib/libvorbis.a")
  message(FATAL_ERROR "MT_WEB_LIBS (${MT_WEB_LIBS}) holds no libraries: run tools/web/build-libs.sh")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${MT_WEB_LIBS}")

add_library(project_warnings INTERFACE)
# The native build's warnings; clang's -Woverloaded-virtual (not in gcc's -Wall) flags the engine's
# init() overloads, which are meant.
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-overloaded-virtual)
if(WARNINGS_AS_ERRORS)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()
# SIMD128 for the span kernel (engine/render/software/SpansSimd128.cpp): every current browser has it.
add_compile_options(-ffp-contract=off -fwasm-exceptions -msimd128)
add_link_options(-fwasm-exceptions)

# Header-only libraries of the machine: stb's own folder, and nlohmann's through a folder of our
# own (/usr/include itself would put the machine's C library before emscripten's).
set(MT_WEB_HEADERS "${CMAKE_BINARY_DIR}/machine-headers")
if(NOT IS_SYMLINK "${MT_WEB_HEADERS}/nlohmann")
  file(REMOVE_RECURSE "${MT_WEB_HEADERS}")
  file(MAKE_DIRECTORY "${MT_WEB_HEADERS}")
  file(CREATE_LINK /usr/include/nlohmann "${MT_WEB_HEADERS}/nlohmann" SYMBOLIC)
endif()

set(L "${MT_WEB_LIBS}/lib")
add_library(web_libs INTERFACE)
target_include_directories(web_libs SYSTEM INTERFACE "${MT_WEB_LIBS}/include" "${MT_WEB_LIBS}/include/freetype2"
                           "${MT_WEB_HEADERS}" /usr/include/stb)
target_link_libraries(web_libs INTERFACE ${L}/libfreetype.a ${L}/libpng16.a ${L}/libturbojpeg.a ${L}/libvorbisenc.a
                      ${L}/libvorbis.a ${L}/libogg.a ${L}/libsoxr.a ${L}/libpugixml.a ${L}/libz.a)

# Every engine source but the desktop's (SDL, RtMidi, JNI, curl, the spawned link opener). The
# command-line program stays: the page runs headless scripted sessions with it (tests/web).
file(GLOB_RECURSE ENGINE_ALL CONFIGURE_DEPENDS engine/*.cpp engine/*.c)
set(ENGINE_WEB_SRC ${ENGINE_ALL})
list(FILTER ENGINE_WEB_SRC EXCLUDE REGEX "/(sdl|rtmidi|jni)/|/CurlWorker.cpp$|/platform/desktop/XdgOpen.cpp$")
# The page's entry points are the program's, linked once (web/CMakeLists.txt).
list(FILTER ENGINE_WEB_SRC EXCLUDE REGEX "/platform/web/WebEntry.cpp$")
# Twice: for the one-thread program and, with -pthread (atomics, shared memory), for the threaded
# one (web/CMakeLists.txt). Objects built with -pthread linked without shared memory would save the
# second compile, but emscripten 3.1.6 then lays out their thread-local storage wrongly (a
# function's thread_local object came up unconstructed). The C libraries are shared: they are
# built with -pthread and keep no thread-local state.
add_library(engine_core STATIC ${ENGINE_WEB_SRC})
add_library(engine_core_threads STATIC ${ENGINE_WEB_SRC})
target_compile_options(engine_core_threads PUBLIC -pthread)
foreach(core engine_core engine_core_threads)
  target_include_directories(${core} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${core} PUBLIC web_libs PRIVATE project_warnings)
  target_compile_definitions(${core} PUBLIC MT_PROJECT_VERSION="${PROJECT_VERSION}")
endforeach()

# The host bridge over JNI stays out; host/web answers the same calls from the page.
set(MT_TOY_EXCLUDE "/host/jni/")
include(cmake/Toy.cmake)
add_library(toy_threads STATIC ${TOY_SRC})
target_link_libraries(toy_threads PUBLIC engine_core_threads PRIVATE project_warnings)

add_subdirectory(web)

# The raster tests as WebAssembly, run by node (tools/test.sh): the SIMD128 span kernel must draw
# the portable loop's pixels to the bit. Debian's googletest sources, built for the web here.
if(BUILD_TESTS AND EXISTS /usr/src/googletest/googletest/CMakeLists.txt)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_executable(web_raster_test tests/engine/render/software/raster_test.cpp)
  target_include_directories(web_raster_test PRIVATE tests tests/engine/render/software)
  target_link_libraries(web_raster_test PRIVATE engine_core gtest_main project_warnings)
  target_link_options(web_raster_test PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endif()
