# Cross-compiles for arm64 Linux with Debian's aarch64-linux-gnu compiler against the arm64
# libraries unpacked by scripts/arm64-sysroot, and runs what the build runs (asset tools, test
# discovery, the tests) under qemu-aarch64 with the same folder as the arm64 root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT BM_ARM64_SYSROOT)
  get_filename_component(BM_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../../build/arm64-sysroot" ABSOLUTE)
endif()
set(BM_ARM64_SYSROOT "${BM_ARM64_SYSROOT}" CACHE PATH "The arm64 root made by scripts/arm64-sysroot")
if(NOT EXISTS "${BM_ARM64_SYSROOT}/usr/include/SDL2")
  message(FATAL_ERROR "no arm64 root at ${BM_ARM64_SYSROOT}: run scripts/arm64-sysroot first")
endif()
set(CMAKE_SYSROOT "${BM_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${BM_ARM64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${BM_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${BM_ARM64_SYSROOT}/usr/share/pkgconfig")

find_program(BM_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${BM_QEMU_AARCH64};-L;${BM_ARM64_SYSROOT}")
