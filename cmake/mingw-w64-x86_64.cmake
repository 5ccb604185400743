# Cross build for 64-bit Windows with Debian's mingw-w64; the tests run under
# wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# The compilers and their binutils are mingw-w64's, checked before CMake
# looks for them: without them it would take the build machine's binutils
# and keep them.
include(${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake)
set(QUIZ_PREREQUISITES windows)
foreach(PROGRAM ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER})
  quiz_require_program(FOUND NAMES ${PROGRAM} PACKAGE mingw-w64 JOB windows)
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beyond Windows' own: the C and C++ runtimes are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Programs built here run under wine: in a prefix of the build's own, so that
# the tests neither meet nor end a wine session of the user's, and in the
# environment of wine.env (which tests/package/check.py reads too): wine's
# own messages off standard error, no looking for Mono and Gecko, which the
# tests do not need, and no menu builder, which would put a desktop entry
# and a menu in the user's home for every Start menu entry that a program
# makes. Its home and XDG folders are the build's own too, wine-home, so
# that nothing of wine's lands outside the build tree. wine starts without address-space randomisation:
# now and then a random layout takes the place of Windows' shared user data,
# and wine then ends at once, saying nothing under WINEDEBUG=-all ("failed
# to map the shared user data").
# The tests need wine (see tests/CMakeLists.txt).
set(QUIZ_EMULATOR_PACKAGES wine64 wine)
find_program(WINE_PROGRAM NAMES wine wine64)
find_program(SETARCH_PROGRAM setarch)
if(WINE_PROGRAM AND SETARCH_PROGRAM)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/wine.env WINE_SETTINGS)
  set(QUIZ_WINE_HOME ${CMAKE_BINARY_DIR}/wine-home)
  set(QUIZ_WINE_ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wine HOME=${QUIZ_WINE_HOME}
      XDG_CONFIG_HOME=${QUIZ_WINE_HOME}/.config XDG_DATA_HOME=${QUIZ_WINE_HOME}/.local/share
      XDG_CACHE_HOME=${QUIZ_WINE_HOME}/.cache ${WINE_SETTINGS})
  set(QUIZ_WINE ${SETARCH_PROGRAM} --addr-no-randomize ${WINE_PROGRAM})
  set(CMAKE_CROSSCOMPILING_EMULATOR env ${QUIZ_WINE_ENVIRONMENT} ${QUIZ_WINE})
endif()
