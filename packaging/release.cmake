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
# debhelper are wanted only when these targets are built.
set(QUIZ_DIST_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(QUIZ_DEBIAN_HOST_ARCH "" CACHE STRING
    "The Debian architecture that the packages are for, when not the build machine's")
find_package(Git QUIET)
if(Git_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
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
