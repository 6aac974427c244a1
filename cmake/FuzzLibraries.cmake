# The fuzz preset decodes images with zlib, libpng and libjpeg-turbo built from Debian's sources
# with the fuzzer's instrumentation and the sanitizers (tools/fuzz-libs.sh, cached outside the
# tree): with the system's uninstrumented copies the fuzzer got no feedback inside the decoders
# and AddressSanitizer saw nothing there. MT_FUZZ_SYSTEM_LIBS=ON takes the system's instead.
option(MT_FUZZ_SYSTEM_LIBS "fuzz preset: decode with the system's uninstrumented image libraries" OFF)
if(NOT BUILD_FUZZ OR MT_FUZZ_SYSTEM_LIBS)
  return()
endif()
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz-libs.sh
  OUTPUT_VARIABLE MT_FUZZ_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fuzz_libs_result)
if(NOT fuzz_libs_result EQUAL 0 OR NOT EXISTS "${MT_FUZZ_LIBS}/lib/libpng.a")
  message(FATAL_ERROR "tools/fuzz-libs.sh could not build the instrumented image libraries "
                      "(or configure with -DMT_FUZZ_SYSTEM_LIBS=ON)")
endif()
# A new build (other sources, flags or compiler) is a new folder: look the libraries up again.
if(NOT MT_FUZZ_LIBS STREQUAL MT_FUZZ_LIBS_FOUND)
  foreach(var PNG_LIBRARY_RELEASE PNG_LIBRARY_DEBUG PNG_PNG_INCLUDE_DIR ZLIB_LIBRARY_RELEASE
              ZLIB_LIBRARY_DEBUG ZLIB_INCLUDE_DIR __pkg_config_checked_TURBOJPEG)
    unset(${var} CACHE)
  endforeach()
  set(MT_FUZZ_LIBS_FOUND "${MT_FUZZ_LIBS}" CACHE INTERNAL "")
endif()
message(STATUS "Image libraries for fuzzing: ${MT_FUZZ_LIBS}")
list(PREPEND CMAKE_PREFIX_PATH "${MT_FUZZ_LIBS}")
set(ENV{PKG_CONFIG_PATH} "${MT_FUZZ_LIBS}/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}")
