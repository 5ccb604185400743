# Run by cpack once the zips are made: SHA256SUMS beside them, in the form
# that sha256sum --check reads, of the zips and of the Windows Installer
# package that the build made beside them.
if(NOT EXISTS ${CPACK_QUIZ_MSI})
  message(FATAL_ERROR "${CPACK_QUIZ_MSI} is not made: build the program first (target msi)")
endif()
set(SUMS "")
foreach(PACKAGE ${CPACK_PACKAGE_FILES} ${CPACK_QUIZ_MSI})
  file(SHA256 ${PACKAGE} SUM)
  get_filename_component(NAME ${PACKAGE} NAME)
  string(APPEND SUMS "${SUM}  ${NAME}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${SUMS}")
