# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu,
# against the arm64 libraries of Debian's multiarch (libdw-dev:arm64,
# libgtest-dev:arm64, libgmock-dev:arm64); the tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUIZ_CROSS_TRIPLET aarch64-linux-gnu)
set(QUIZ_CROSS_JOB arm64)
set(QUIZ_CROSS_ARCHITECTURE arm64)
set(QUIZ_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
