# Run by the build (cmake -P) every time: writes OUTPUT from TEMPLATE with
# QUIZ_RELEASE_NAME, the name that --version gives the program. A build from
# a git checkout of progquiz, a SOURCE that holds .git of its own, names its
# commit too, "progquiz VERSION (COMMIT)", by the first seven digits of
# HEAD's hash, so that two trees that NEWS calls the same release tell
# themselves apart; a build from the release's tarball, which holds no .git
# even when unpacked inside another checkout, is "progquiz VERSION". OUTPUT
# is rewritten only when the name changes, so that a new commit rebuilds
# just the file that states it.
#
#   cmake -DTEMPLATE=releasename.cpp.in -DOUTPUT=releasename.cpp
#         -DSOURCE=DIR -DVERSION=V [-DGIT=git] -P releasename.cmake

cmake_minimum_required(VERSION 3.25)

# The commit is SOURCE's own, whatever repository the environment names.
foreach(VARIABLE GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY GIT_COMMON_DIR
                 GIT_ALTERNATE_OBJECT_DIRECTORIES GIT_NAMESPACE GIT_PREFIX)
  unset(ENV{${VARIABLE}})
endforeach()

set(QUIZ_RELEASE_NAME "progquiz ${VERSION}")
if(EXISTS ${SOURCE}/.git)
  if(NOT GIT)
    message(WARNING "${SOURCE} is a git checkout, but git is missing: the build names no "
                    "commit, only the release ${VERSION}")
  else()
    execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --verify --quiet HEAD
                    OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE FAILED ERROR_VARIABLE WHY)
    if(FAILED OR NOT COMMIT MATCHES "^[0-9a-f]+$")
      message(WARNING "git cannot tell the commit of ${SOURCE}: the build names no commit, "
                      "only the release ${VERSION}\n${WHY}")
    else()
      string(SUBSTRING ${COMMIT} 0 7 COMMIT)
      string(APPEND QUIZ_RELEASE_NAME " (${COMMIT})")
    endif()
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
