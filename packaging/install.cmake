# Installation: the program and its manual page, and packages made from
# them: a Debian package natively, a zip for Windows. An install keeps the
# program's debug information, from which failure reports take their source
# lines; a package strips it and ships it apart.
include(GNUInstallDirs)
if(WIN32)
  set(PROGRAMDIR .)
else()
  set(PROGRAMDIR ${CMAKE_INSTALL_BINDIR})
endif()
set(QUIZ_INSTALL_PROGRAMDIR ${PROGRAMDIR} CACHE STRING
    "Where under the prefix the program is installed (games for a Debian package)")
if(WIN32)
  # For Windows, the program stripped, and its debug information apart in
  # progquiz.debug, which the program names (a debuglink) and with which
  # the addresses of its failure reports can be resolved. objcopy writes
  # PE headers stamped with SOURCE_DATE_EPOCH, or else the time: 0 keeps
  # the linker's empty stamp.
  set(OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(OUTPUT stripped/progquiz.exe progquiz.debug
    COMMAND ${OBJCOPY} --only-keep-debug $<TARGET_FILE:progquiz> progquiz.debug
    COMMAND ${CMAKE_COMMAND} -E make_directory stripped
    COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=progquiz.debug
            $<TARGET_FILE:progquiz> stripped/progquiz.exe
    DEPENDS progquiz VERBATIM)
  add_custom_target(stripped ALL DEPENDS stripped/progquiz.exe progquiz.debug)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/stripped/progquiz.exe
          DESTINATION ${QUIZ_INSTALL_PROGRAMDIR} COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/progquiz.debug
          DESTINATION ${QUIZ_INSTALL_PROGRAMDIR} COMPONENT debug)
  configure_file(packaging/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT program)
else()
  install(TARGETS progquiz RUNTIME DESTINATION ${QUIZ_INSTALL_PROGRAMDIR})
endif()

# The changelog's latest entry is the release: its version must be the
# project's, and its date is the build's date (SOURCE_DATE_EPOCH, as
# reproducible builds define it, when that is set), so that the same
# sources always make the same files.
include(cmake/changelog.cmake)
quiz_read_changelog(${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
if(NOT QUIZ_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog is at ${QUIZ_RELEASE_VERSION}, "
                      "the project at ${PROJECT_VERSION}")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUIZ_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(QUIZ_SOURCE_DATE_EPOCH ${QUIZ_RELEASE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${QUIZ_SOURCE_DATE_EPOCH})
endif()
string(TIMESTAMP QUIZ_DATE "%Y-%m-%d" UTC)

if(NOT WIN32)
  configure_file(doc/progquiz.6.in doc/progquiz.6 @ONLY)
  # The manual page and the changelog, compressed as Debian's policy has
  # them: at the highest level, with no name or time stamp inside.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(COMPRESSED_DOCUMENTS "")
  foreach(DOCUMENT ${PROJECT_BINARY_DIR}/doc/progquiz.6
                   ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
    get_filename_component(NAME ${DOCUMENT} NAME)
    add_custom_command(OUTPUT doc/${NAME}.gz
                       COMMAND ${GZIP_PROGRAM} -9n -c ${DOCUMENT} > doc/${NAME}.gz
                       DEPENDS ${DOCUMENT} VERBATIM)
    list(APPEND COMPRESSED_DOCUMENTS doc/${NAME}.gz)
  endforeach()
  add_custom_target(documents ALL DEPENDS ${COMPRESSED_DOCUMENTS})
  install(FILES ${PROJECT_BINARY_DIR}/doc/progquiz.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The licence: for Windows as a text file with CR LF line ends, elsewhere as
# a copyright file in Debian's machine-readable format, made from LICENSE.
file(READ LICENSE QUIZ_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
if(NOT QUIZ_LICENSE MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence's terms")
endif()
set(QUIZ_COPYRIGHT "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" QUIZ_LICENSE_TEXT "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " QUIZ_LICENSE_TEXT " ${QUIZ_LICENSE_TEXT}")
if(WIN32)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT debug)
else()
  configure_file(packaging/debian/copyright.in copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(QUIZ_MAINTAINER "progquiz developers <progquiz@example.org>" CACHE STRING
    "The packages' maintainer, as name <mail address>")
set(CPACK_PACKAGE_VENDOR "progquiz developers")
set(CPACK_PACKAGE_CONTACT "${QUIZ_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian's extended description: lines of at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION [[
progquiz asks ten multiple-choice questions on introductory programming:
string functions, arrays, loop kinds, type mismatches, CASE statements,
bits, functions and factorials. A question is asked again until it is
answered right, and earns 3 points at the first try, 2 at the second and
1 at the third, so a game is scored out of 30.

The quiz reads its answers a line at a time from standard input, at a text
console or from a pipe or file.]])
if(WIN32)
  # Two zips: the program with its README and licence, and its debug
  # information.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL program debug)
  set(CPACK_ARCHIVE_PROGRAM_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64)
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64-debug)
else()
  # The Debian packages: progquiz, with the program stripped, and
  # progquiz-dbgsym, with its debug information under
  # /usr/lib/debug/.build-id/, where libdw looks for it. CPack's own DEB
  # generator lists that package's files by their paths in the build tree in
  # its md5sums and gives it no copyright file, so CPack stages the install
  # and packaging/debian/deb.cmake makes the packages as debhelper does.
  set(CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/debian/deb.cmake)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  cmake_path(APPEND CPACK_PACKAGING_INSTALL_PREFIX ${QUIZ_INSTALL_PROGRAMDIR} progquiz
             OUTPUT_VARIABLE CPACK_QUIZ_PROGRAM)
  string(REGEX REPLACE "^/" "" CPACK_QUIZ_PROGRAM ${CPACK_QUIZ_PROGRAM})
  set(CPACK_QUIZ_OBJCOPY ${CMAKE_OBJCOPY})
  set(CPACK_QUIZ_READELF ${CMAKE_READELF})
  set(CPACK_QUIZ_STRIP ${CMAKE_STRIP})
endif()
# Every time stamp in the packages is the build's date.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-options.cmake)
set(CPACK_QUIZ_SOURCE_DATE_EPOCH ${QUIZ_SOURCE_DATE_EPOCH})
include(CPack)
