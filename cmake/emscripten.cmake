# Build for WebAssembly with Debian's emscripten: a module of its own
# (STANDALONE_WASM) that imports only the system interface (WASI) and the
# few functions of web/host.js, run by that host in the page and under
# node.
include(${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake)
set(QUIZ_PREREQUISITES web)
quiz_require_program(EMCC_PROGRAM NAMES em++ PACKAGE emscripten JOB web)
quiz_require_program(NODE_PROGRAM NAMES node nodejs PACKAGE nodejs JOB web)

# emscripten 3.1.6 runs its JavaScript tools with node but finds acorn, which
# Debian installs apart, only on NODE_PATH. Its cache of system libraries
# and headers must be writable, for its lock, and Debian's, under
# /usr/share, is not: the build keeps its own, a tree of links to Debian's
# (which is complete: the package sets FROZEN_CACHE). Both hold for the
# configure, which runs the compiler now, and for the build, through the
# launcher.
set(QUIZ_EMSCRIPTEN_CACHE ${CMAKE_BINARY_DIR}/emscripten-cache)
set(QUIZ_EMSCRIPTEN_PACKAGE_CACHE /usr/share/emscripten/cache)
quiz_require_file(${QUIZ_EMSCRIPTEN_PACKAGE_CACHE}/sysroot_install.stamp emscripten web)
if(NOT EXISTS ${QUIZ_EMSCRIPTEN_CACHE}/sysroot_install.stamp)
  file(REMOVE_RECURSE ${QUIZ_EMSCRIPTEN_CACHE})
  execute_process(COMMAND cp -rs ${QUIZ_EMSCRIPTEN_PACKAGE_CACHE} ${QUIZ_EMSCRIPTEN_CACHE}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${QUIZ_EMSCRIPTEN_CACHE}/cache.lock)
endif()
set(QUIZ_EMSCRIPTEN_ENVIRONMENT EM_CACHE=${QUIZ_EMSCRIPTEN_CACHE} NODE_PATH=/usr/share/nodejs)
set(ENV{EM_CACHE} ${QUIZ_EMSCRIPTEN_CACHE})
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env ${QUIZ_EMSCRIPTEN_ENVIRONMENT})
set(CMAKE_CXX_LINKER_LAUNCHER env ${QUIZ_EMSCRIPTEN_ENVIRONMENT})

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The tests run the build under node, through the launcher that the build
# makes (build/web/progquiz).
set(QUIZ_EMULATOR_PACKAGES nodejs)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_PROGRAM})
