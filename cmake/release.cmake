# The release: the latest entry of NEWS, its first line, names it.
#
#   quiz_read_release(FILE)
#
# reads a heading "progquiz VERSION (YYYY-MM-DD)" and sets
# QUIZ_RELEASE_VERSION, QUIZ_RELEASE_DATE (YYYY-MM-DD) and
# QUIZ_RELEASE_EPOCH, the date's start in seconds since 1970-01-01 00:00 UTC.
#
#   quiz_read_debian_changelog(FILE)
#
# reads the latest entry of a Debian changelog and sets DEBIAN_VERSION (the
# version without its Debian revision), DEBIAN_REVISION (that revision, empty
# for none), DEBIAN_MAINTAINER (as the trailer names them) and DEBIAN_EPOCH
# (the trailer's date, in seconds).

# Seconds since 1970-01-01 00:00 UTC of a civil date and time; MONTH counts
# from 1.
function(quiz_epoch OUTPUT YEAR MONTH DAY SECONDS)
  # Days counted in years that start on the 1st of March, so that a leap day
  # comes last in its year.
  if(MONTH GREATER_EQUAL 3)
    math(EXPR MONTH "${MONTH} - 3")
  else()
    math(EXPR MONTH "${MONTH} + 9")
    math(EXPR YEAR "${YEAR} - 1")
  endif()
  math(EXPR DAYS "${YEAR} * 365 + ${YEAR} / 4 - ${YEAR} / 100 + ${YEAR} / 400
                  + (153 * ${MONTH} + 2) / 5 + ${DAY} - 1 - 719468")
  math(EXPR EPOCH "${DAYS} * 86400 + ${SECONDS}")
  set(${OUTPUT} ${EPOCH} PARENT_SCOPE)
endfunction()

function(quiz_read_release FILE)
  # A new entry is a new release: the build is configured again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FILE})
  file(STRINGS ${FILE} HEADING LIMIT_COUNT 1)
  if(NOT HEADING MATCHES "^progquiz ([0-9]+\\.[0-9]+\\.[0-9]+) \\((([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]))\\)$")
    message(FATAL_ERROR "${FILE}: the first line is not \"progquiz VERSION (YYYY-MM-DD)\"")
  endif()
  set(QUIZ_RELEASE_VERSION ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(QUIZ_RELEASE_DATE ${CMAKE_MATCH_2} PARENT_SCOPE)
  quiz_epoch(EPOCH ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} 0)
  set(QUIZ_RELEASE_EPOCH ${EPOCH} PARENT_SCOPE)
endfunction()

function(quiz_read_debian_changelog FILE)
  file(STRINGS ${FILE} HEADING LIMIT_COUNT 1)
  if(NOT HEADING MATCHES "^[a-z0-9.+-]+ \\(([^)-]+)(-([^)]+))?\\) ")
    message(FATAL_ERROR "${FILE}: the first line is no changelog entry's heading")
  endif()
  set(DEBIAN_VERSION ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(DEBIAN_REVISION "${CMAKE_MATCH_3}" PARENT_SCOPE)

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
  math(EXPR MONTH "${MONTH} + 1")
  math(EXPR SECONDS "${HOUR} * 3600 + ${MINUTE} * 60 + ${SECOND}
                     ${ZONESIGN} -(${ZONEHOURS} * 3600 + ${ZONEMINUTES} * 60)")
  quiz_epoch(EPOCH ${YEAR} ${MONTH} ${DAY} ${SECONDS})
  set(DEBIAN_EPOCH ${EPOCH} PARENT_SCOPE)
  string(REGEX MATCH "^ -- ([^<]+ <[^>]+>)" TRAILER "${TRAILER}")
  set(DEBIAN_MAINTAINER "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
