# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu,
# against the arm64 libraries of Debian's multiarch (libdw-dev:arm64,
# libgtest-dev:arm64, libgmock-dev:arm64); the tests run under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# Libraries and CMake packages are looked for in multiarch's arm64 folders
# (/usr/lib/aarch64-linux-gnu), programs among the build machine's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The cross compilers, checked before CMake looks for them: without them it
# would take the build machine's binutils and keep them.
include(${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake)
set(QUIZ_PREREQUISITES arm64)
foreach(PROGRAM ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER})
  quiz_require_program(FOUND NAMES ${PROGRAM} PACKAGE g++-aarch64-linux-gnu JOB arm64)
endforeach()

# pkg-config reads the arm64 libraries' .pc files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs built here run under qemu-aarch64, which loads them with the
# arm64 dynamic linker and libraries that multiarch installs as on an arm64
# machine (libc6:arm64, libstdc++6:arm64, libdw1:arm64).
# The tests need qemu-aarch64 (see tests/CMakeLists.txt).
set(QUIZ_EMULATOR_PACKAGES qemu-user)
find_program(QEMU_AARCH64_PROGRAM qemu-aarch64)
if(QEMU_AARCH64_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64_PROGRAM})
endif()
