# Makes OUTPUT/NAME.tar.gz, the source release, from the committed tree of
# the git checkout SOURCE (HEAD), and OUTPUT/SHA256SUMS. Every file lies in
# the one folder NAME/, and the tarball is the same, byte for byte, from
# any clone of the commit: names sorted, every time EPOCH (the release's
# date), owner and group root, modes 644 and 755, and no name or time in
# its gzip header.

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain --untracked-files=no
                OUTPUT_VARIABLE CHANGED COMMAND_ERROR_IS_FATAL ANY)
if(CHANGED)
  message(WARNING "changes not committed are not in the tarball:\n${CHANGED}")
endif()

set(STAGE ${OUTPUT}/dist-stage)
set(TARBALL ${OUTPUT}/${NAME}.tar.gz)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
run(${GIT} -C ${SOURCE} archive --format=tar --prefix=${NAME}/ --output=${STAGE}/tree.tar HEAD)
run(tar --extract --file=${STAGE}/tree.tar --directory=${STAGE})
execute_process(
  COMMAND tar --create --file=- --directory=${STAGE} --format=gnu --sort=name
          --mtime=@${EPOCH} --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX ${NAME}
  COMMAND gzip -9 --no-name
  OUTPUT_FILE ${TARBALL} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${STAGE})

file(SHA256 ${TARBALL} SUM)
file(WRITE ${OUTPUT}/SHA256SUMS "${SUM}  ${NAME}.tar.gz\n")
message(STATUS "${TARBALL}\n   ${SUM}")
