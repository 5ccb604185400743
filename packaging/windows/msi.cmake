# Run by the build (cmake -P): the Windows Installer package, made by wixl
# from WXS and FILES, the files that the zip holds, into OUTPUT.
#
#   -DWIXL=... -DMSIBUILD=... -DWXS=... -DFILES=a;b -DSTAGING=DIR
#   -DEPOCH=SECONDS -DNAMESPACE=UUID -DOUTPUT=FILE
#
# wixl stamps each package with the time it runs and a package code drawn at
# random. So that the same sources always make the same bytes, the files
# that go into its cabinet are copies dated EPOCH, and the summary
# information then gets EPOCH as its times and, as its package code, a code
# made from all that the package holds: a package that differs in anything
# has a code of its own, as Windows Installer requires. Times are read and
# written in UTC.
set(ENV{TZ} UTC)

file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING})
set(STAGED "")
set(CONTENT "${EPOCH}")
foreach(FILE ${FILES} ${WXS})
  file(SHA256 ${FILE} SUM)
  string(APPEND CONTENT " ${SUM}")
endforeach()
foreach(FILE ${FILES})
  get_filename_component(NAME ${FILE} NAME)
  file(COPY_FILE ${FILE} ${STAGING}/${NAME})
  list(APPEND STAGED ${STAGING}/${NAME})
endforeach()
execute_process(COMMAND touch --date=@${EPOCH} ${STAGED} COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${WIXL} --arch x64 --output ${OUTPUT}.new ${WXS}
                WORKING_DIRECTORY ${STAGING} COMMAND_ERROR_IS_FATAL ANY)

# The summary information's package code (9), creation and last saved times
# (12, 13), as msibuild imports them.
string(UUID PACKAGE_CODE NAMESPACE ${NAMESPACE} NAME "package ${CONTENT}" TYPE SHA1 UPPER)
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
string(TIMESTAMP WHEN "%Y/%m/%d %H:%M:%S" UTC)
string(JOIN "\r\n" SUMMARY "PropertyId\tValue" "i2\tl255" "_SummaryInformation\tPropertyId"
       "9\t{${PACKAGE_CODE}}" "12\t${WHEN}" "13\t${WHEN}" "")
file(WRITE ${STAGING}/_SummaryInformation.idt "${SUMMARY}")
execute_process(COMMAND ${MSIBUILD} ${OUTPUT}.new -i ${STAGING}/_SummaryInformation.idt
                COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${OUTPUT}.new ${OUTPUT})
