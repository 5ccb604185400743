# The release's metadata test (packaging/check-release.cmake) on packagings
# that the release does not have: with a contact set, as once the project
# has a home, and with maintainers of their own. Each case copies
# packaging/debian/ and LICENSE into a folder of SCRATCH, edits the copy and
# expects the test to pass, or to fail saying what it says.
#
#   cmake -DSOURCE=DIR -DSCRATCH=DIR -DVERSION=V -DEPOCH=SECONDS
#         -DDESCRIPTION=D -P release-metadata-cases.cmake

cmake_minimum_required(VERSION 3.25)
set(PLACEHOLDER "No contact set for progquiz <nobody@progquiz.invalid>")
set(TEAM "The progquiz developers <team@progquiz.org>")
set(DEVELOPER "Dana Developer <dana@debian.org>")
set(FAULTS "")

# In the copy's FILE, TEXT in place of OLD; a missing OLD is the case's own
# fault.
function(replace FILE OLD TEXT)
  file(READ ${TREE}/packaging/debian/${FILE} WHOLE)
  string(FIND "${WHOLE}" "${OLD}" AT)
  if(AT LESS 0)
    message(FATAL_ERROR "${FILE} has no \"${OLD}\" to replace")
  endif()
  string(REPLACE "${OLD}" "${TEXT}" WHOLE "${WHOLE}")
  file(WRITE ${TREE}/packaging/debian/${FILE} "${WHOLE}")
endfunction()

# The packaging of a project with the contact TEAM, kept by MAINTAINER.
function(contact_set MAINTAINER)
  replace(control "Maintainer: ${PLACEHOLDER}" "Maintainer: ${MAINTAINER}")
  replace(changelog " -- ${PLACEHOLDER}" " -- ${MAINTAINER}")
  replace(copyright "Upstream-Name: progquiz\n" "Upstream-Name: progquiz\nUpstream-Contact: ${TEAM}\n")
  file(WRITE ${TREE}/packaging/debian/upstream/metadata "Contact: ${TEAM}\n")
endfunction()

# Runs the test on the copy with CONTACT; EXPECTED is empty where it is to
# pass, or a text of its message where it is to fail.
function(expect CASE CONTACT EXPECTED)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${TREE} -DVERSION=${VERSION}
                          -DEPOCH=${EPOCH} -DCONTACT=${CONTACT} -DDESCRIPTION=${DESCRIPTION}
                          -P ${SOURCE}/packaging/check-release.cmake
                  RESULT_VARIABLE FAILED OUTPUT_VARIABLE OUT ERROR_VARIABLE ERR)
  # CMake wraps its messages.
  string(REGEX REPLACE "[ \n]+" " " SAID "${OUT}${ERR}")
  string(FIND "${SAID}" "${EXPECTED}" AT)
  if(EXPECTED STREQUAL "" AND FAILED)
    set(FAULTS "${FAULTS}\n  ${CASE}: fails:\n${ERR}" PARENT_SCOPE)
  elseif(NOT EXPECTED STREQUAL "" AND (NOT FAILED OR AT LESS 0))
    set(FAULTS "${FAULTS}\n  ${CASE}: does not fail saying \"${EXPECTED}\":\n${OUT}${ERR}"
        PARENT_SCOPE)
  else()
    message(STATUS "ok: ${CASE}")
  endif()
endfunction()

set(CASES
  "a maintainer of a distribution's own, who is not the contact"
  "the contact is the maintainer"
  "the contact set, and the maintainer still the placeholder"
  "the contact set, and no Upstream-Contact"
  "the contact set, and a stray address in the changelog"
  "no contact, and a maintainer who is not the placeholder")
set(INDEX 0)
foreach(CASE IN LISTS CASES)
  math(EXPR INDEX "${INDEX} + 1")
  set(TREE ${SCRATCH}/${INDEX})
  file(REMOVE_RECURSE ${TREE})
  file(MAKE_DIRECTORY ${TREE}/packaging)
  file(COPY ${SOURCE}/packaging/debian DESTINATION ${TREE}/packaging)
  file(COPY ${SOURCE}/LICENSE DESTINATION ${TREE})
  if(INDEX EQUAL 1)
    contact_set("${DEVELOPER}")
    expect("${CASE}" "${TEAM}" "")
  elseif(INDEX EQUAL 2)
    contact_set("${TEAM}")
    expect("${CASE}" "${TEAM}" "")
  elseif(INDEX EQUAL 3)
    contact_set("${PLACEHOLDER}")
    expect("${CASE}" "${TEAM}" "control's Maintainer is \"${PLACEHOLDER}\", not someone at a working address")
  elseif(INDEX EQUAL 4)
    contact_set("${DEVELOPER}")
    replace(copyright "Upstream-Contact: ${TEAM}\n" "")
    expect("${CASE}" "${TEAM}" "copyright has no line \"Upstream-Contact: ${TEAM}\"")
  elseif(INDEX EQUAL 5)
    contact_set("${DEVELOPER}")
    replace(changelog "  * Initial release." "  * Initial release, thanks to kim@progquiz.org.")
    expect("${CASE}" "${TEAM}" "changelog names kim@progquiz.org")
  else()
    replace(control "Maintainer: ${PLACEHOLDER}" "Maintainer: ${DEVELOPER}")
    expect("${CASE}" "" "control has no line \"Maintainer: ${PLACEHOLDER}\"")
  endif()
endforeach()
if(FAULTS)
  message(FATAL_ERROR "The release's metadata test does not do as it should:${FAULTS}")
endif()
