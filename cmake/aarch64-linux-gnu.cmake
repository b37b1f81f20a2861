# Cross-builds for 64-bit ARM (Linux phones) with Debian's multiarch arm64 libraries, installed
# beside the build machine's own (scripts/install-deps-arm64.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: one root, the libraries and CMake packages under /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Qt's code generators (moc, rcc, qmlcachegen, qmltyperegistrar...) run on the build machine.
set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake
    CACHE PATH "CMake packages of the build machine's Qt")

# CTest runs the tests under user-mode qemu itself (no binfmt_misc registration needed), which
# loads the arm64 dynamic linker and libraries from the multiarch root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L / CACHE STRING "Runs arm64 programs")
