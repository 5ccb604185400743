# Cross build for 32-bit ARM Linux (Debian's armhf: ARMv7, hard-float, Thumb-2
# code) with Debian's g++-arm-linux-gnueabihf, against the armhf libraries of
# Debian's multiarch (libdw-dev:armhf, libgtest-dev:armhf,
# libgmock-dev:armhf); the tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUIZ_CROSS_TRIPLET arm-linux-gnueabihf)
set(QUIZ_CROSS_JOB armhf)
set(QUIZ_CROSS_ARCHITECTURE armhf)
set(QUIZ_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
