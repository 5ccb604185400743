# The test release.name (cmake -P): the name that --version gives the
# program, as cmake/releasename.cmake writes it, in a folder of the test's
# own, SCRATCH, inside the build tree:
#  - for a source tree without .git of its own, as the release's tarball
#    unpacked inside another checkout is (the Debian build unpacks it in
#    build/debian/ of the checkout): "progquiz VERSION" alone;
#  - for a git checkout of its own: "progquiz VERSION (COMMIT)", the first
#    seven digits of its HEAD, which changes with the next commit.
#
#   cmake -DSCRIPT=cmake/releasename.cmake -DTEMPLATE=src/quiz/releasename.cpp.in
#         -DSCRATCH=DIR -DGIT=git -P releasename.cmake

cmake_minimum_required(VERSION 3.25)

# git finds the repository of each folder that it is given, not one that
# the environment names: a command run by git, such as rebase --exec, has
# GIT_DIR set to the checkout's own, which git init and commit would
# otherwise change.
foreach(VARIABLE GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY GIT_COMMON_DIR
                 GIT_ALTERNATE_OBJECT_DIRECTORIES GIT_NAMESPACE GIT_PREFIX)
  unset(ENV{${VARIABLE}})
endforeach()

set(VERSION 9.8.7)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/tarball ${SCRATCH}/checkout)

function(expect_name SOURCE EXPECTED WHAT)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${TEMPLATE} -DOUTPUT=${SCRATCH}/name.cpp
                          -DSOURCE=${SOURCE} -DVERSION=${VERSION} -DGIT=${GIT} -P ${SCRIPT}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${SCRATCH}/name.cpp TEXT)
  string(REGEX MATCH "\nconst std::string_view RELEASENAME = \"([^\"]*)\";\n" FOUND "${TEXT}")
  if(NOT CMAKE_MATCH_1 STREQUAL EXPECTED)
    message(FATAL_ERROR "${WHAT}: \"${CMAKE_MATCH_1}\", not \"${EXPECTED}\"")
  endif()
  message(STATUS "ok: ${WHAT}: ${EXPECTED}")
endfunction()

expect_name(${SCRATCH}/tarball "progquiz ${VERSION}"
            "a source tree without .git, inside another checkout or not")

function(git)
  execute_process(COMMAND ${GIT} -C ${SCRATCH}/checkout -c user.name=test
                          -c user.email=test@progquiz.invalid -c commit.gpgsign=false ${ARGN}
                  OUTPUT_VARIABLE OUT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(OUT "${OUT}" PARENT_SCOPE)
endfunction()
git(init --quiet)
foreach(COMMIT first second)
  git(commit --quiet --allow-empty -m ${COMMIT})
  git(rev-parse HEAD)
  string(SUBSTRING ${OUT} 0 7 SHORT)
  expect_name(${SCRATCH}/checkout "progquiz ${VERSION} (${SHORT})"
              "a git checkout at its ${COMMIT} commit")
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
