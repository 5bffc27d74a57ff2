# Builds for 64-bit Arm Linux on a Debian x86-64 machine: Debian's cross compiler, the :arm64
# multiarch libraries under /usr/lib/aarch64-linux-gnu, and qemu-aarch64 to run what was built,
# so that ctest and gtest_discover_tests run the arm64 binaries here. `make test-arm64` installs
# all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 pkg-config reads the arm64 .pc files, never the machine's own.
find_program(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config REQUIRED)

# Plain qemu-aarch64 loads the multiarch loader and C library of libc6:arm64, the ones the
# binaries were linked against. The cross compiler's own copies under /usr/aarch64-linux-gnu
# (qemu's -L) are an older release, and gtest's death tests hang on them.
find_program(LOOPFINDER_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LOOPFINDER_QEMU_AARCH64})
