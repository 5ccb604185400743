# The source release, and the Debian packages built from it as a
# distribution builds them; both from a git checkout only (the
# `dist` and `debian` presets run them):
#
#   dist     progquiz-VERSION.tar.gz of the committed tree (HEAD), with
#            SHA256SUMS beside it
#   debian   from that tarball, with packaging/debian/ as its debian/
#            folder, the source package (dpkg-source -b), and
#            from the source package the binary packages
#            (dpkg-buildpackage -us -uc), all in the build directory
#
# Neither touches what the program's own build needs: git, dpkg-dev and
# debhelper are wanted only when these targets are built, and are checked
# when configuring only where QUIZ_DIST or QUIZ_DEBIAN asks, as the presets
# that build the targets do.
set(QUIZ_DIST_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(QUIZ_DEBIAN_HOST_ARCH "" CACHE STRING
    "The Debian architecture that the packages are for, when not the build machine's")
option(QUIZ_DIST "Check when configuring what the dist target needs" OFF)
option(QUIZ_DEBIAN "Check when configuring what the dist and debian targets need" OFF)
set(QUIZ_CHECKOUT_NEEDED "The source release is made from a git checkout of progquiz, as git \
archive of HEAD, and ${PROJECT_SOURCE_DIR} is none: clone the repository (an unpacked release \
is the release already)")
if(QUIZ_DIST OR QUIZ_DEBIAN)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/.git)
    message(FATAL_ERROR "${QUIZ_CHECKOUT_NEEDED}")
  endif()
  quiz_require_program(GIT_EXECUTABLE NAMES git PACKAGE git JOB debian)
endif()
if(QUIZ_DEBIAN)
  # The packages for another architecture need the cross tools and that
  # architecture's libraries too, which the tools/prerequisites job named
  # as the architecture installs with all that the debian job does.
  set(JOB debian)
  set(CHECK_OPTIONS "")
  if(QUIZ_DEBIAN_HOST_ARCH)
    set(JOB ${QUIZ_DEBIAN_HOST_ARCH})
    set(CHECK_OPTIONS -a ${QUIZ_DEBIAN_HOST_ARCH} -P cross,nocheck)
  endif()
  quiz_require_program(DPKG_BUILDPACKAGE NAMES dpkg-buildpackage PACKAGE dpkg-dev JOB ${JOB})
  quiz_require_program(DH NAMES dh PACKAGE debhelper JOB ${JOB})
  execute_process(COMMAND dpkg-checkbuilddeps ${CHECK_OPTIONS}
                          ${PROJECT_SOURCE_DIR}/packaging/debian/control
                  RESULT_VARIABLE FAILED ERROR_VARIABLE WHY)
  if(FAILED)
    # dpkg-checkbuilddeps: error: Unmet build dependencies: A B (>= 2)
    if(NOT WHY MATCHES "Unmet build dependencies: ([^\n]+)")
      message(FATAL_ERROR "dpkg-checkbuilddeps failed:\n${WHY}")
    endif()
    string(REGEX MATCHALL "[^ ]+( \\([^)]*\\))?" UNMET "${CMAKE_MATCH_1}")
    if(QUIZ_DEBIAN_HOST_ARCH)
      # dpkg-checkbuilddeps names them without their architecture. A cross
      # build takes a package of the build machine's where the package is
      # Multi-Arch: foreign (a tool such as cmake), or the dependency asks
      # for it (:native); every other one (a library such as libdw-dev) for
      # the packages' architecture, named NAME:ARCH, which apt-get then
      # installs.
      set(NAMED "")
      foreach(DEPENDENCY IN LISTS UNMET)
        string(REGEX MATCH "^([^ :]+)(:[a-z0-9]+)?(.*)$" DEPENDENCY "${DEPENDENCY}")
        set(NAME ${CMAKE_MATCH_1})
        set(QUALIFIER ${CMAKE_MATCH_2})
        set(VERSION "${CMAKE_MATCH_3}")
        if(NOT QUALIFIER)
          execute_process(COMMAND apt-cache show --no-all-versions ${NAME}
                          OUTPUT_VARIABLE SHOWN ERROR_QUIET RESULT_VARIABLE NOT_KNOWN)
          # A virtual package (no stanza) is left to its providers.
          if(NOT_KNOWN OR (SHOWN MATCHES "Package:" AND NOT SHOWN MATCHES "\nMulti-Arch: foreign\n"))
            set(QUALIFIER :${QUIZ_DEBIAN_HOST_ARCH})
          endif()
        elseif(QUALIFIER MATCHES "^:(native|any)$")
          set(QUALIFIER "")
        endif()
        list(APPEND NAMED "${NAME}${QUALIFIER}${VERSION}")
      endforeach()
      set(UNMET "${NAMED}")
    endif()
    quiz_missing("A build dependency of the Debian packages" "${UNMET}" ${JOB})
  endif()
endif()
find_package(Git QUIET)
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/.git OR NOT Git_FOUND)
  # Targets that say what they need.
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/.git)
    set(WHY "${QUIZ_CHECKOUT_NEEDED}")
  else()
    set(WHY "The program git is missing: install the Debian package git, or all that \
the source release and the Debian packages need with tools/prerequisites debian")
  endif()
  foreach(TARGET dist debian)
    add_custom_target(${TARGET} COMMAND ${CMAKE_COMMAND} -E echo "${WHY}"
                                COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
  endforeach()
else()
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DNAME=${QUIZ_DIST_NAME} -DEPOCH=${QUIZ_RELEASE_EPOCH}
            -DOUTPUT=${PROJECT_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
    COMMENT "Making ${QUIZ_DIST_NAME}.tar.gz from HEAD" VERBATIM)
  add_custom_target(debian
    COMMAND ${CMAKE_COMMAND} -DPACKAGE=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION}
            -DTARBALL=${PROJECT_BINARY_DIR}/${QUIZ_DIST_NAME}.tar.gz
            -DHOST_ARCH=${QUIZ_DEBIAN_HOST_ARCH} -DOUTPUT=${PROJECT_BINARY_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/debian.cmake
    COMMENT "Building the Debian source and binary packages from ${QUIZ_DIST_NAME}.tar.gz"
    VERBATIM)
  add_dependencies(debian dist)
endif()
