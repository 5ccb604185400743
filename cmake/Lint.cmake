# Style and static analysis as tests, labelled lint: clang-format's layout,
# clang-tidy's checks as .clang-tidy chooses them and cppcheck's over the
# program's own sources as this build compiles them (the tests' are
# formatted, not analysed), the names of every source against the
# platforms', and the manual page as groff renders it. QUIZ_LINT turns them
# on, as the presets do, and then every tool must be there, so that no
# check is left out unseen; a distribution's build with other versions of
# the tools need not turn them on.
enable_testing()

quiz_require_program(CLANG_FORMAT_PROGRAM NAMES clang-format PACKAGE clang-format
                     JOB ${QUIZ_PREREQUISITES})
quiz_require_program(CLANG_TIDY_PROGRAM NAMES clang-tidy PACKAGE clang-tidy
                     JOB ${QUIZ_PREREQUISITES})
quiz_require_program(CPPCHECK_PROGRAM NAMES cppcheck PACKAGE cppcheck
                     JOB ${QUIZ_PREREQUISITES})
quiz_require_program(GROFF_PROGRAM NAMES groff PACKAGE groff-base
                     JOB ${QUIZ_PREREQUISITES})

file(GLOB_RECURSE FORMATTED_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
     ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/packaging/*.cpp)
add_test(NAME lint.format
         COMMAND ${CLANG_FORMAT_PROGRAM} --dry-run --Werror ${FORMATTED_SOURCES})
set_tests_properties(lint.format PROPERTIES LABELS lint)

# The program's own sources, as this build compiles them.
set(PROGRAM_SOURCES "")
foreach(TARGET ${QUIZ_PROGRAM_TARGETS})
  get_target_property(TARGET_SOURCES ${TARGET} SOURCES)
  foreach(SOURCE ${TARGET_SOURCES})
    list(APPEND PROGRAM_SOURCES ${PROJECT_SOURCE_DIR}/${SOURCE})
  endforeach()
endforeach()
# The bank is the answer key's program's too.
list(REMOVE_DUPLICATES PROGRAM_SOURCES)

# clang parses the sources with the build's own compile commands, less
# GCC's options that clang does not know.
set(TIDY_DATABASE ${PROJECT_BINARY_DIR}/tidy)
add_custom_command(
  OUTPUT ${TIDY_DATABASE}/compile_commands.json
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/compile_commands.json
          -DOUT=${TIDY_DATABASE}/compile_commands.json
          -P ${CMAKE_CURRENT_LIST_DIR}/TidyDatabase.cmake
  DEPENDS ${PROJECT_BINARY_DIR}/compile_commands.json
          ${CMAKE_CURRENT_LIST_DIR}/TidyDatabase.cmake
  COMMENT "Compile commands for clang-tidy" VERBATIM)
add_custom_target(tidy_database ALL DEPENDS ${TIDY_DATABASE}/compile_commands.json)
set(TIDY_OPTIONS "")
if(CMAKE_CROSSCOMPILING)
  # clang parses the cross compiler's C++ and system headers, with its own
  # compiler headers in place of GCC's.
  list(APPEND TIDY_OPTIONS --extra-arg=--target=${CMAKE_CXX_COMPILER_TARGET})
  foreach(DIRECTORY ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(DIRECTORY MATCHES "c\\+\\+" OR DIRECTORY STREQUAL "${CMAKE_FIND_ROOT_PATH}/include")
      list(APPEND TIDY_OPTIONS --extra-arg=-isystem${DIRECTORY})
    endif()
  endforeach()
endif()
# One test per source file, so that ctest runs them side by side.
foreach(SOURCE ${PROGRAM_SOURCES})
  get_filename_component(SOURCE_NAME ${SOURCE} NAME)
  add_test(NAME lint.tidy.${SOURCE_NAME}
           COMMAND ${CLANG_TIDY_PROGRAM} -p ${TIDY_DATABASE} --quiet
                   ${TIDY_OPTIONS} ${SOURCE})
  set_tests_properties(lint.tidy.${SOURCE_NAME} PROPERTIES LABELS lint)
endforeach()

add_test(NAME lint.cppcheck
         COMMAND ${CPPCHECK_PROGRAM} --std=c++20 --quiet --error-exitcode=1
                 --enable=warning,style,performance,portability
                 -I ${PROJECT_SOURCE_DIR}/src/platform -I ${PROJECT_SOURCE_DIR}/src/console
                 -I ${PROJECT_SOURCE_DIR}/src/quiz ${PROGRAM_SOURCES})
set_tests_properties(lint.cppcheck PROPERTIES LABELS lint)

# No name of the program's may be a macro or a global name of a platform's
# headers: this build's, and Windows' where a cross compiler is at hand.
quiz_require_program(CTAGS_PROGRAM NAMES ctags-universal universal-ctags
                     PACKAGE universal-ctags JOB ${QUIZ_PREREQUISITES})
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  quiz_missing("Python 3" python3 ${QUIZ_PREREQUISITES})
endif()
set(NAME_COMPILERS --compiler ${CMAKE_CXX_COMPILER})
if(NOT WIN32)
  find_program(WINDOWS_CXX_PROGRAM NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
  if(WINDOWS_CXX_PROGRAM)
    list(APPEND NAME_COMPILERS --compiler ${WINDOWS_CXX_PROGRAM})
  endif()
endif()
add_test(NAME lint.names
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check-names.py
                 --ctags ${CTAGS_PROGRAM} ${NAME_COMPILERS} ${FORMATTED_SOURCES})
set_tests_properties(lint.names PROPERTIES LABELS lint)
# The check finds the clashing names of declarations that ctags misses.
add_test(NAME lint.names.finds
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check-names.py
                 --ctags ${CTAGS_PROGRAM} --compiler ${CMAKE_CXX_COMPILER}
                 ${CMAKE_CURRENT_LIST_DIR}/check-names-clashes.cpp)
set_tests_properties(lint.names.finds PROPERTIES LABELS lint PASS_REGULAR_EXPRESSION
  ":10: EOF is a macro.*:16: EXIT_FAILURE is a macro.*:9: FILE is a macro")

# The manual page, rendered with every warning on.
if(NOT WIN32)
  add_test(NAME lint.manual
           COMMAND ${GROFF_PROGRAM} -man -Tutf8 -ww -z ${PROJECT_BINARY_DIR}/doc/progquiz.6)
  set_tests_properties(lint.manual PROPERTIES LABELS lint
                       FAIL_REGULAR_EXPRESSION "warning|error")
endif()
