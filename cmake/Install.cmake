# `cmake --install`: a desktop program under one prefix.
#   bin/music-toy                      the launcher
#   lib/<triplet>/music-toy/           libmusictoy.so (Debian's place for private libraries)
#   share/music-toy/                   the resource tree and music-toy-host.jar
#   share/applications, share/metainfo, share/icons/hicolor   desktop integration
#   share/doc/music-toy, share/man/man1                       copyright, changelog, man page
# The launcher and the library find each other and the resources relative to the prefix, so the
# package can be unpacked anywhere; the program writes only to its XDG data folder.
set(MT_DEVELOPER_NAME "Music Toy developers" CACHE STRING "the developer named by the package and the AppStream metainfo")
set(MT_PACKAGE_MAINTAINER "${MT_DEVELOPER_NAME} <developers@musictoy.example>" CACHE STRING
  "the package's Maintainer, \"Name <mail>\" (tools/package.sh: MAINTAINER=...)")
install_jar(musictoy_host DESTINATION share/music-toy)
install(DIRECTORY ${RESOURCE_DIR}/ DESTINATION share/music-toy)
add_subdirectory(${CMAKE_SOURCE_DIR}/content/desktop ${CMAKE_BINARY_DIR}/desktop)

# `tools/package.sh`: a .deb for Debian 12. Its library dependencies are the runtime packages
# dpkg-shlibdeps finds for libmusictoy.so; the JVM that runs the host and the font the labels
# use are not libraries it links, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME music-toy)
set(CPACK_PACKAGE_VENDOR "Music Toy")
set(CPACK_PACKAGE_CONTACT "${MT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Music toy for small children: eleven instruments to play with fingers")
set(CPACK_PACKAGE_DESCRIPTION "Xylophone, piano, drums, bells, guitar, harp, brass, strings,
saxophone, chimes and percussion for small children, played with any number
of fingers, the mouse, the computer keyboard or a MIDI keyboard. Note
particles fly from the keys and animals react to the music. The toy plays
offline; a grown-ups area and the maker's other apps sit behind a parental
gate that asks for a number written in words in the user's language.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.musictoy.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "openjdk-17-jre | java17-runtime, libicu4j-java, fonts-liberation2 | fonts-liberation")
# Letters for the gate in Chinese, Japanese and Korean (a desktop without them asks in English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback | fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64) # not the build machine's
endif()
include(CPack)
