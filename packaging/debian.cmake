# Builds the Debian packages of the release tarball TARBALL (PACKAGE's
# VERSION) as a distribution does: the tarball becomes the source package's
# orig.tar.gz, its packaging/debian/ folder is put in place as debian/,
# and dpkg-source -b makes the source package; that is then unpacked afresh and dpkg-buildpackage
# builds it, for the Debian architecture HOST_ARCH when that is given. The
# .dsc, the .changes and the packages are left in OUTPUT.

function(run DIRECTORY)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(TREE ${OUTPUT}/${PACKAGE}-${VERSION})
file(GLOB EARLIER ${OUTPUT}/${PACKAGE}_* ${OUTPUT}/${PACKAGE}-dbgsym_*)
file(REMOVE_RECURSE ${TREE} ${EARLIER})

set(ORIGINAL ${OUTPUT}/${PACKAGE}_${VERSION}.orig.tar.gz)
file(COPY_FILE ${TARBALL} ${ORIGINAL})
run(${OUTPUT} tar --extract --file=${ORIGINAL})
file(COPY ${TREE}/packaging/debian/ DESTINATION ${TREE}/debian)
run(${OUTPUT} dpkg-source --build ${PACKAGE}-${VERSION})
file(REMOVE_RECURSE ${TREE})

file(GLOB SOURCE_PACKAGE ${OUTPUT}/${PACKAGE}_${VERSION}-*.dsc)
run(${OUTPUT} dpkg-source --extract ${SOURCE_PACKAGE} ${PACKAGE}-${VERSION})
# For another architecture (HOST_ARCH) a cross build with Debian's cross
# tools; debian/rules leaves out the tests, which the build machine cannot
# run, and so may the build's dependencies.
if(HOST_ARCH)
  set(CROSS --host-arch=${HOST_ARCH} --build-profiles=cross,nocheck)
endif()
# dpkg-buildpackage runs as many jobs as the machine has processors unless
# DEB_BUILD_OPTIONS says how many (parallel=N); a --jobs option would
# override that.
run(${TREE} dpkg-buildpackage --unsigned-source --unsigned-changes ${CROSS})
