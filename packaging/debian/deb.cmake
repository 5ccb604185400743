# Makes the Debian packages from the tree that CPack has staged, as debhelper
# would: the program stripped, its debug information in a -dbgsym package
# under /usr/lib/debug/.build-id/, md5sums, the dependencies that
# dpkg-shlibdeps finds, and every time stamp the build's date, so that the
# same build makes the same packages.
#
# CPack's External generator runs this script with the CPACK_ variables of
# CPackConfig.cmake; CPACK_QUIZ_PROGRAM is the program's path in the staged
# tree, relative to its root.

set(ROOT ${CPACK_TEMPORARY_DIRECTORY})
set(WORK ${CPACK_TOPLEVEL_DIRECTORY}/deb)
set(NAME ${CPACK_PACKAGE_NAME})
set(VERSION ${CPACK_PACKAGE_VERSION})
# packaging/cpack-options.cmake has set it.
set(EPOCH $ENV{SOURCE_DATE_EPOCH})
file(REMOVE_RECURSE ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(run_for OUTPUT)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE TEXT OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${OUTPUT} "${TEXT}" PARENT_SCOPE)
endfunction()

# The program's build ID names its debug file.
set(PROGRAM ${ROOT}/${CPACK_QUIZ_PROGRAM})
run_for(NOTES ${CMAKE_COMMAND} -E env LC_ALL=C ${CPACK_QUIZ_READELF} --notes ${PROGRAM})
if(NOT NOTES MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${PROGRAM} has no build ID")
endif()
set(BUILD_ID ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
set(DEBUG_ROOT ${WORK}/${NAME}-dbgsym)
set(DEBUG_FILE ${DEBUG_ROOT}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)

# What dh_strip does to an executable.
get_filename_component(DEBUG_DIRECTORY ${DEBUG_FILE} DIRECTORY)
file(MAKE_DIRECTORY ${DEBUG_DIRECTORY})
run(${CPACK_QUIZ_OBJCOPY} --only-keep-debug --compress-debug-sections ${PROGRAM} ${DEBUG_FILE})
file(CHMOD ${DEBUG_FILE} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run(${CPACK_QUIZ_STRIP} --remove-section=.comment --remove-section=.note ${PROGRAM})
run(${CPACK_QUIZ_OBJCOPY} --add-gnu-debuglink=${DEBUG_FILE} ${PROGRAM})
# The debug package's documentation is the program's.
file(MAKE_DIRECTORY ${DEBUG_ROOT}/usr/share/doc)
file(CREATE_LINK ${NAME} ${DEBUG_ROOT}/usr/share/doc/${NAME}-dbgsym SYMBOLIC)

# The libraries' packages that the program needs, as dpkg-shlibdeps finds
# them: it runs where a source package's debian/control is, and takes the
# directory above DEBIAN for the package's tree.
file(WRITE ${WORK}/source/debian/control "")
file(MAKE_DIRECTORY ${ROOT}/DEBIAN)
run_for(SUBSTVARS dpkg-shlibdeps -O -e${PROGRAM} WORKING_DIRECTORY ${WORK}/source)
string(REGEX MATCH "shlibs:Depends=([^\n]*)" DEPENDS "${SUBSTVARS}")
set(DEPENDS ${CMAKE_MATCH_1})
run_for(ARCHITECTURE dpkg --print-architecture)

# Debian's extended description: each line indented by one space, an empty
# line as a full stop.
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" DESCRIPTION)
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" DESCRIPTION "${DESCRIPTION}")
string(REPLACE "\n" "\n " DESCRIPTION " ${DESCRIPTION}")

# Writes the control files of PACKAGE, whose tree is at TREE, and builds it
# into WORK. FIELDS are the control file's fields before and after the
# computed Installed-Size, each a "Field: value" string.
function(build_package PACKAGE TREE)
  cmake_parse_arguments(PARSE_ARGV 2 "" "" "" "BEFORE_SIZE;AFTER_SIZE")
  # Directories as Debian's policy has them, and every time stamp the
  # build's date.
  file(GLOB_RECURSE ENTRIES LIST_DIRECTORIES true RELATIVE ${TREE} ${TREE}/*)
  list(FILTER ENTRIES EXCLUDE REGEX "^DEBIAN(/|$)")
  list(SORT ENTRIES)
  set(SUMS "")
  set(SIZE 0)
  foreach(ENTRY ${ENTRIES})
    if(IS_SYMLINK ${TREE}/${ENTRY})
      math(EXPR SIZE "${SIZE} + 1")
    elseif(IS_DIRECTORY ${TREE}/${ENTRY})
      file(CHMOD ${TREE}/${ENTRY} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      math(EXPR SIZE "${SIZE} + 1")
    else()
      file(MD5 ${TREE}/${ENTRY} SUM)
      string(APPEND SUMS "${SUM}  ${ENTRY}\n")
      file(SIZE ${TREE}/${ENTRY} BYTES)
      math(EXPR SIZE "${SIZE} + (${BYTES} + 1023) / 1024")
    endif()
  endforeach()
  list(JOIN _BEFORE_SIZE "\n" BEFORE)
  list(JOIN _AFTER_SIZE "\n" AFTER)
  file(WRITE ${TREE}/DEBIAN/control "Package: ${PACKAGE}\n${BEFORE}\n"
                                    "Installed-Size: ${SIZE}\n${AFTER}\n")
  file(WRITE ${TREE}/DEBIAN/md5sums "${SUMS}")
  list(TRANSFORM ENTRIES PREPEND ${TREE}/)
  run(touch --no-dereference --date=@${EPOCH} ${TREE} ${ENTRIES} ${TREE}/DEBIAN
      ${TREE}/DEBIAN/control ${TREE}/DEBIAN/md5sums)
  set(DEB ${WORK}/${PACKAGE}_${VERSION}_${ARCHITECTURE}.deb)
  run(dpkg-deb --root-owner-group --threads-max=1 --build ${TREE} ${DEB})
  set(PACKAGES ${PACKAGES} ${DEB} PARENT_SCOPE)
endfunction()

set(PACKAGES "")
build_package(${NAME} ${ROOT}
  BEFORE_SIZE
    "Version: ${VERSION}"
    "Architecture: ${ARCHITECTURE}"
    "Maintainer: ${CPACK_PACKAGE_CONTACT}"
  AFTER_SIZE
    "Depends: ${DEPENDS}"
    "Section: ${CPACK_DEBIAN_PACKAGE_SECTION}"
    "Priority: optional"
    "Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${DESCRIPTION}")
build_package(${NAME}-dbgsym ${DEBUG_ROOT}
  BEFORE_SIZE
    "Source: ${NAME}"
    "Version: ${VERSION}"
    "Auto-Built-Package: debug-symbols"
    "Architecture: ${ARCHITECTURE}"
    "Maintainer: ${CPACK_PACKAGE_CONTACT}"
  AFTER_SIZE
    "Depends: ${NAME} (= ${VERSION})"
    "Section: debug"
    "Priority: optional"
    "Description: debug symbols for ${NAME}"
    "Build-Ids: ${BUILD_ID}")
set(CPACK_EXTERNAL_BUILT_PACKAGES ${PACKAGES})
