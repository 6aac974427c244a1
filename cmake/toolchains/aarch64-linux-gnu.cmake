# Cross build for 64-bit Arm Linux with Debian's cross toolchain (crossbuild-essential-arm64)
# against Debian's arm64 packages installed side by side (multiarch: /usr/lib/aarch64-linux-gnu).
# The content tools built here are arm64 too; they run at build time through qemu-user, as the
# tests do (tools/setup.sh --arm64 installs all of it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Never the build machine's own libraries, only the arm64 ones beside them.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)

# The arm64 JVM to link the JNI tests against and to run the host under qemu; javac stays the
# build machine's (the jar is the same on every architecture).
set(MT_TARGET_JAVA_HOME /usr/lib/jvm/java-17-openjdk-arm64)
set(JAVA_INCLUDE_PATH ${MT_TARGET_JAVA_HOME}/include)
set(JAVA_INCLUDE_PATH2 ${MT_TARGET_JAVA_HOME}/include/linux)
set(JAVA_JVM_LIBRARY ${MT_TARGET_JAVA_HOME}/lib/server/libjvm.so)
