# What a build needs from the machine, checked before the build uses it. A
# missing program, file or package stops the configure, naming the Debian
# package that brings it and the line of tools/prerequisites that installs
# it with all else that the build's job needs. A failed check leaves nothing
# in the cache, so that once the package is installed the same build folder
# configures as a fresh one does.
#
# Each check names its job, one of those of tools/prerequisites; a toolchain
# file sets QUIZ_PREREQUISITES to its own, which the checks of the tests
# name too.

# Stops the configure: WHAT is missing, and the Debian packages PACKAGES (a
# list) bring it, as tools/prerequisites JOB installs them.
function(quiz_missing WHAT PACKAGES JOB)
  list(LENGTH PACKAGES COUNT)
  list(JOIN PACKAGES " and " NAMES)
  if(COUNT GREATER 1)
    set(NAMES "packages ${NAMES}")
  else()
    set(NAMES "package ${NAMES}")
  endif()
  message(FATAL_ERROR "${WHAT} is missing: install the Debian ${NAMES}, "
                      "or all that this build needs with\n  tools/prerequisites ${JOB}")
endfunction()

# Sets VARIABLE to the path of the first of the programs NAMES, as
# find_program finds it, without caching it (a VARIABLE in the cache, as
# -D on the command line puts it there, is kept); or stops the configure as
# quiz_missing does with PACKAGE (a list) and JOB.
function(quiz_require_program VARIABLE)
  cmake_parse_arguments(PARSE_ARGV 1 REQUIRED "" "JOB" "NAMES;PACKAGE")
  if(NOT DEFINED CACHE{${VARIABLE}})
    unset(${VARIABLE})
  endif()
  find_program(${VARIABLE} NAMES ${REQUIRED_NAMES} NO_CACHE)
  if(NOT ${VARIABLE})
    list(JOIN REQUIRED_NAMES " or " NAMES)
    quiz_missing("The program ${NAMES}" "${REQUIRED_PACKAGE}" ${REQUIRED_JOB})
  endif()
  set(${VARIABLE} ${${VARIABLE}} PARENT_SCOPE)
endfunction()

# Stops the configure as quiz_missing does unless the file PATH exists.
function(quiz_require_file PATH PACKAGES JOB)
  if(NOT EXISTS ${PATH})
    quiz_missing("The file ${PATH}" "${PACKAGES}" ${JOB})
  endif()
endfunction()
