# What a cross build for another Linux architecture needs, with Debian's
# cross compiler for QUIZ_CROSS_TRIPLET and against that architecture's
# libraries of Debian's multiarch. The toolchain file of the architecture
# sets CMAKE_SYSTEM_PROCESSOR, the triplet, the job of tools/prerequisites
# that installs what the build needs (QUIZ_CROSS_JOB), Debian's name of the
# architecture (QUIZ_CROSS_ARCHITECTURE) and the qemu-user
# emulator that runs its programs here (QUIZ_CROSS_EMULATOR), then includes
# this.
set(CMAKE_SYSTEM_NAME Linux)
# Libraries and CMake packages are looked for in multiarch's folders of the
# architecture (/usr/lib/TRIPLET), programs among the build machine's.
set(CMAKE_LIBRARY_ARCHITECTURE ${QUIZ_CROSS_TRIPLET})

set(CMAKE_C_COMPILER ${QUIZ_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUIZ_CROSS_TRIPLET}-g++)
# The cross compilers, checked before CMake looks for them: without them it
# would take the build machine's binutils and keep them.
include(${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake)
set(QUIZ_PREREQUISITES ${QUIZ_CROSS_JOB})
foreach(PROGRAM ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER})
  quiz_require_program(FOUND NAMES ${PROGRAM} PACKAGE g++-${QUIZ_CROSS_TRIPLET}
                       JOB ${QUIZ_CROSS_JOB})
endforeach()

# pkg-config reads the architecture's .pc files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QUIZ_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs built here run under qemu-user, which loads them with the
# architecture's dynamic linker and libraries that multiarch installs where
# a machine of that architecture has them (libc6, libstdc++6, libdw1).
# The tests need the emulator (see tests/CMakeLists.txt).
set(QUIZ_EMULATOR_PACKAGES qemu-user)
find_program(QUIZ_CROSS_EMULATOR_PROGRAM ${QUIZ_CROSS_EMULATOR})
if(QUIZ_CROSS_EMULATOR_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUIZ_CROSS_EMULATOR_PROGRAM})
endif()
