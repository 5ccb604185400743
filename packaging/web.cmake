# The WebAssembly build's deliverables: the page, progquiz-VERSION-web.html,
# one file with the module, its host, the terminal and the terminal's
# licence inlined; the module's debug information apart, in
# progquiz-VERSION-web-debug.wasm, against which the page's failure reports
# resolve; SHA256SUMS of the two; and the node launcher, progquiz, with
# which the tests run the build.
quiz_require_program(WASM_OPT_PROGRAM NAMES wasm-opt PACKAGE binaryen JOB web)
quiz_require_program(NPM_PROGRAM NAMES npm PACKAGE npm JOB web)
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  quiz_missing("Python 3" python3 web)
endif()

# The code small, for the page carries it: -Os, after the build type's own
# level. The quiz's own code, which a report's call chain names, at -O0,
# where each call keeps a line of its own in the debug information: Asyncify
# (binaryen 108) moves a call that stands inside an expression, such as
# main's "if (ANSWEROPTION(...))", out of it, and the call keeps a line
# only where it had one of its own. wasm-opt then optimises all of it.
target_compile_options(quiz_build_flags INTERFACE -Os)
target_compile_options(quiz_frame_flags INTERFACE -O0)

# The linked module: a program of its own (STANDALONE_WASM), which the host
# starts at _start, its memory free to grow. The host is web/host.js, not
# emscripten's JavaScript, which in 3.1.6 cannot load a module file of its
# own under node 20 and, once a read has suspended the module, loses main's
# return value and never ends the run. emscripten 3.1.6 links through
# binaryen, which inlines at -O2 and -Os and so would fold the report's
# call chain into one frame: the link stays at -O1, where binaryen does not
# run, and wasm-opt optimises below, with no inlining.
set_target_properties(progquiz PROPERTIES OUTPUT_NAME progquiz-linked SUFFIX .wasm)
target_link_options(progquiz PRIVATE -O1 -g -sSTANDALONE_WASM -sALLOW_MEMORY_GROWTH
  # The imports of web/host.js's own, which no library of emscripten's
  # defines.
  --js-library ${PROJECT_SOURCE_DIR}/web/imports.js)
set_property(TARGET progquiz APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/imports.js)

set(WEB_NAME progquiz-${PROJECT_VERSION}-web)
set(WEB_DEBUG ${PROJECT_BINARY_DIR}/${WEB_NAME}-debug.wasm)
set(WEB_MODULE ${PROJECT_BINARY_DIR}/progquiz.wasm)
set(WEB_PAGE ${PROJECT_BINARY_DIR}/${WEB_NAME}.html)

# A read that waits suspends the module by Asyncify, for the import fd_read
# alone, which only the functions on the way from _start to a read must
# know: instrumented, a function is larger, and a call that it makes inside
# an expression is moved out of it, where the debug information gives it
# the line before (binaryen 108). The names are those of the name section,
# a space and all; * stands for any text. -Os with every inlining limit at
# 0 keeps each call a call. The debug information follows the code (-g).
set(WEB_SUSPENDING _start __original_main __main_void main.1 main *PLAYGAME* ASKQUESTION*
    READANSWER* "bool READLINE*" *FILLFROMINPUT* READINPUT* read)
list(JOIN WEB_SUSPENDING , WEB_SUSPENDING)
add_custom_command(OUTPUT ${WEB_DEBUG}
  COMMAND ${WASM_OPT_PROGRAM} $<TARGET_FILE:progquiz> -g --asyncify
          --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read
          "--pass-arg=asyncify-onlylist@${WEB_SUSPENDING}"
          -Os --always-inline-max-function-size=0 --flexible-inline-max-function-size=0
          --one-caller-inline-max-function-size=0 -o ${WEB_DEBUG}
  DEPENDS progquiz VERBATIM)
# The page's module: the debug file without its custom sections, its code
# at the same offsets, so that a report's addresses are the debug file's
# (wasm-opt --strip-debug and llvm-objcopy both move the code).
add_custom_command(OUTPUT ${WEB_MODULE}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/web/wasmfile.py strip ${WEB_DEBUG} ${WEB_MODULE}
  DEPENDS ${WEB_DEBUG} ${PROJECT_SOURCE_DIR}/web/wasmfile.py VERBATIM)

# xterm.js, from npm, as web/terminal/package-lock.json pins it, installed
# in the build tree with npm's cache there too, and no script of the
# package's run.
set(WEB_TERMINAL ${PROJECT_BINARY_DIR}/terminal)
set(XTERM ${WEB_TERMINAL}/node_modules/@xterm/xterm)
file(READ ${PROJECT_SOURCE_DIR}/web/terminal/package-lock.json WEB_LOCK)
string(JSON XTERM_VERSION GET "${WEB_LOCK}" packages node_modules/@xterm/xterm version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS web/terminal/package-lock.json)
add_custom_command(OUTPUT ${XTERM}/lib/xterm.js ${XTERM}/css/xterm.css ${XTERM}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_TERMINAL}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/terminal/package.json
          ${PROJECT_SOURCE_DIR}/web/terminal/package-lock.json ${WEB_TERMINAL}
  COMMAND ${CMAKE_COMMAND} -E env HOME=${WEB_TERMINAL} npm_config_cache=${WEB_TERMINAL}/npm-cache
          npm_config_update_notifier=false
          ${NPM_PROGRAM} ci --ignore-scripts --no-audit --no-fund --silent
  COMMAND ${CMAKE_COMMAND} -E touch ${XTERM}/lib/xterm.js ${XTERM}/css/xterm.css ${XTERM}/LICENSE
  WORKING_DIRECTORY ${WEB_TERMINAL}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/terminal/package.json
          ${PROJECT_SOURCE_DIR}/web/terminal/package-lock.json VERBATIM)

add_custom_command(OUTPUT ${WEB_PAGE}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/web/makepage.py
          ${PROJECT_SOURCE_DIR}/web/page.html ${WEB_PAGE} progquiz
          ${PROJECT_SOURCE_DIR}/LICENSE ${WEB_MODULE}
          ${PROJECT_SOURCE_DIR}/web/host.js ${PROJECT_SOURCE_DIR}/web/page.js
          ${XTERM}/lib/xterm.js ${XTERM}/css/xterm.css ${XTERM}/LICENSE ${XTERM_VERSION}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/makepage.py ${PROJECT_SOURCE_DIR}/web/page.html
          ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/web/host.js ${PROJECT_SOURCE_DIR}/web/page.js ${WEB_MODULE}
          ${XTERM}/lib/xterm.js ${XTERM}/css/xterm.css ${XTERM}/LICENSE VERBATIM)

# The launcher, progquiz, a script that runs the page's module under node
# (launcher.js, with the host beside it).
configure_file(web/progquiz.in progquiz @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
foreach(SCRIPT host launcher)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${SCRIPT}.js
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${SCRIPT}.js ${PROJECT_BINARY_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${SCRIPT}.js VERBATIM)
endforeach()

add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/SHA256SUMS
  COMMAND sh -c "sha256sum $0 $1 > SHA256SUMS" ${WEB_NAME}.html ${WEB_NAME}-debug.wasm
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  DEPENDS ${WEB_PAGE} ${WEB_DEBUG} VERBATIM)

add_custom_target(web ALL DEPENDS ${WEB_PAGE} ${PROJECT_BINARY_DIR}/SHA256SUMS
                  ${PROJECT_BINARY_DIR}/host.js ${PROJECT_BINARY_DIR}/launcher.js)
