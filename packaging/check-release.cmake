# The test of the release's metadata: what the Debian packaging
# (packaging/debian/) states of the release, which dpkg reads from there and
# the build cannot write, agrees with its homes: NEWS for the version and date, CMakeLists.txt for the contact and
# the synopsis, LICENSE for the copyright and terms.
#
#   cmake -DSOURCE=DIR -DVERSION=V -DEPOCH=SECONDS -DCONTACT=C
#         -DDESCRIPTION=D -P check-release.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/release.cmake)
cmake_path(ABSOLUTE_PATH SOURCE NORMALIZE)
set(FAULTS "")
macro(fault WHAT)
  string(APPEND FAULTS "\n  ${WHAT}")
endmacro()
# Adds a fault unless FILE has a line that is LINE exactly.
macro(expect_line FILE LINE)
  set(FOUND "")
  if(EXISTS ${SOURCE}/${FILE})
    file(STRINGS ${SOURCE}/${FILE} FOUND)
  endif()
  if(NOT "${LINE}" IN_LIST FOUND)
    fault("${FILE} has no line \"${LINE}\"")
  endif()
endmacro()
# Adds a fault for each FIELD that FILE has.
macro(expect_no_field FILE)
  foreach(FIELD ${ARGN})
    file(STRINGS ${SOURCE}/${FILE} FOUND REGEX "^${FIELD}:")
    if(FOUND)
      fault("${FILE} has a field ${FIELD} (${FOUND}), while no contact is set")
    endif()
  endforeach()
endmacro()

quiz_read_debian_changelog(${SOURCE}/packaging/debian/changelog)
if(NOT DEBIAN_VERSION STREQUAL VERSION)
  fault("packaging/debian/changelog's latest entry is of ${DEBIAN_VERSION}, NEWS's of ${VERSION}")
endif()
# Upstream's own packages sort below any that a distribution makes of the
# same release (VERSION-1 and on, or VERSION-0ubuntu1), so that a machine
# that has upstream's takes the distribution's as an upgrade: its Debian
# revision is 0~upstreamN.
if(NOT DEBIAN_REVISION MATCHES "^0~upstream[1-9][0-9]*$")
  fault("packaging/debian/changelog's latest entry has the Debian revision \"${DEBIAN_REVISION}\", \
not upstream's own 0~upstreamN, which sorts below a distribution's")
endif()
if(DEBIAN_EPOCH LESS EPOCH)
  fault("packaging/debian/changelog's latest entry is dated before the release in NEWS")
endif()
# The contact, once the project has one, is the packaging's upstream
# contact; the Debian maintainer and the changelog's signer are whoever keep
# the packaging, upstream or a distribution's maintainer, with an address of
# their own. Until then the packaging sends no one anywhere: its maintainer
# and signer are NOBODY, named so, at an address under .invalid, a domain
# that never resolves; and the fields that could only name the project's
# home or contact are absent.
set(NOBODY "No contact set for progquiz <nobody@progquiz.invalid>")
file(STRINGS ${SOURCE}/packaging/debian/control MAINTAINER REGEX "^Maintainer: ")
string(REGEX REPLACE "^Maintainer: " "" MAINTAINER "${MAINTAINER}")
if(CONTACT)
  foreach(WHO "control's Maintainer;${MAINTAINER}" "changelog's signer;${DEBIAN_MAINTAINER}")
    list(GET WHO 0 WHAT)
    list(GET WHO 1 NAMED)
    if(NOT NAMED MATCHES "^[^<]*[^< ] <[^@>]+@[^>]+>$" OR NAMED MATCHES "\\.invalid>$")
      fault("packaging/debian/${WHAT} is \"${NAMED}\", not someone at a working address, "
            "while the project has a contact")
    endif()
  endforeach()
  expect_line(packaging/debian/copyright "Upstream-Contact: ${CONTACT}")
  expect_line(packaging/debian/upstream/metadata "Contact: ${CONTACT}")
else()
  if(NOT DEBIAN_MAINTAINER STREQUAL NOBODY)
    fault("packaging/debian/changelog's latest entry is signed by ${DEBIAN_MAINTAINER}, not ${NOBODY}")
  endif()
  expect_line(packaging/debian/control "Maintainer: ${NOBODY}")
  expect_no_field(packaging/debian/control Homepage)
  expect_no_field(packaging/debian/copyright Upstream-Contact Source)
  if(EXISTS ${SOURCE}/packaging/debian/upstream/metadata)
    expect_no_field(packaging/debian/upstream/metadata Contact Bug-Submit Bug-Database
                    Repository Repository-Browse)
  endif()
endif()
# No file of the packaging names another mail address, or a placeholder
# domain in anything.
set(ADDRESSES "")
foreach(NAMED "${MAINTAINER}" "${DEBIAN_MAINTAINER}" "${CONTACT}")
  if(NAMED MATCHES "<([^>]+)>$")
    list(APPEND ADDRESSES "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES ADDRESSES)
list(JOIN ADDRESSES ", " KNOWN)
file(GLOB_RECURSE PACKAGING RELATIVE ${SOURCE} ${SOURCE}/packaging/debian/*)
foreach(FILE IN LISTS PACKAGING)
  file(READ ${SOURCE}/${FILE} TEXT)
  string(REGEX MATCHALL "[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+" MAILED "${TEXT}")
  if(ADDRESSES)
    list(REMOVE_ITEM MAILED ${ADDRESSES})
  endif()
  if(MAILED)
    list(REMOVE_DUPLICATES MAILED)
    list(JOIN MAILED ", " MAILED)
    fault("${FILE} names ${MAILED}: the packaging's only addresses are those of its "
          "maintainer, its changelog's signer and the contact (${KNOWN})")
  endif()
  if(TEXT MATCHES "[A-Za-z0-9.-]*example\\.(org|com|net)")
    fault("${FILE} names the placeholder ${CMAKE_MATCH_0}")
  endif()
endforeach()
expect_line(packaging/debian/control "Description: ${DESCRIPTION}")

# The copyright file states LICENSE's copyright and terms, in its own form:
# each line indented by one space, an empty line as a full stop.
file(READ ${SOURCE}/LICENSE LICENSE)
if(NOT LICENSE MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence's terms")
endif()
set(TERMS "${CMAKE_MATCH_2}")
expect_line(packaging/debian/copyright "Copyright: ${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" TERMS "${TERMS}")
string(REPLACE "\n" "\n " TERMS " ${TERMS}")
file(READ ${SOURCE}/packaging/debian/copyright COPYRIGHT)
string(FIND "${COPYRIGHT}" "\nLicense: Expat\n${TERMS}\n" AT)
if(AT LESS 0)
  fault("packaging/debian/copyright's Expat licence is not LICENSE's terms")
endif()

if(FAULTS)
  message(FATAL_ERROR "The release's metadata disagree:${FAULTS}")
endif()
message(STATUS "packaging/debian/ agrees with NEWS, CMakeLists.txt and LICENSE")
