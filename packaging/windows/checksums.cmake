# Run by cpack once the zips are made: SHA256SUMS beside them, in the form
# that sha256sum --check reads.
set(SUMS "")
foreach(PACKAGE ${CPACK_PACKAGE_FILES})
  file(SHA256 ${PACKAGE} SUM)
  get_filename_component(NAME ${PACKAGE} NAME)
  string(APPEND SUMS "${SUM}  ${NAME}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${SUMS}")
