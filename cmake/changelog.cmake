# The release that the changelog's latest entry records.
#
#   quiz_read_changelog(FILE)
#
# sets QUIZ_RELEASE_VERSION to the entry's version and QUIZ_RELEASE_EPOCH to
# its date in seconds since 1970-01-01 00:00 UTC.
function(quiz_read_changelog FILE)
  # A new entry is a new release: the build is configured again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FILE})
  file(STRINGS ${FILE} HEADING LIMIT_COUNT 1)
  if(NOT HEADING MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
    message(FATAL_ERROR "${FILE}: the first line is no changelog entry's heading")
  endif()
  set(VERSION ${CMAKE_MATCH_1})

  file(STRINGS ${FILE} TRAILER REGEX "^ -- " LIMIT_COUNT 1)
  # As date -R writes it: Fri, 18 Dec 2026 12:00:00 +0000
  set(WHEN "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])")
  if(NOT TRAILER MATCHES "^ -- [^<]+ <[^>]+>  [A-Z][a-z][a-z], ${WHEN}$")
    message(FATAL_ERROR "${FILE}: the latest entry has no trailer with a date")
  endif()
  set(INDEX 0)
  foreach(FIELD DAY MONTHNAME YEAR HOUR MINUTE SECOND ZONESIGN ZONEHOURS ZONEMINUTES)
    math(EXPR INDEX "${INDEX} + 1")
    set(${FIELD} ${CMAKE_MATCH_${INDEX}})
  endforeach()
  set(MONTHNAMES Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND MONTHNAMES ${MONTHNAME} MONTH)
  if(MONTH LESS 0)
    message(FATAL_ERROR "${FILE}: the latest entry's date has no month ${MONTHNAME}")
  endif()

  # Days since 1970-01-01 of the civil date, counted in years that start on
  # the 1st of March, so that a leap day comes last in its year.
  if(MONTH GREATER_EQUAL 2)
    math(EXPR MONTH "${MONTH} - 2")
  else()
    math(EXPR MONTH "${MONTH} + 10")
    math(EXPR YEAR "${YEAR} - 1")
  endif()
  math(EXPR DAYS "${YEAR} * 365 + ${YEAR} / 4 - ${YEAR} / 100 + ${YEAR} / 400
                  + (153 * ${MONTH} + 2) / 5 + ${DAY} - 1 - 719468")
  math(EXPR EPOCH "${DAYS} * 86400 + ${HOUR} * 3600 + ${MINUTE} * 60 + ${SECOND}
                   ${ZONESIGN} -(${ZONEHOURS} * 3600 + ${ZONEMINUTES} * 60)")
  set(QUIZ_RELEASE_VERSION ${VERSION} PARENT_SCOPE)
  set(QUIZ_RELEASE_EPOCH ${EPOCH} PARENT_SCOPE)
endfunction()
