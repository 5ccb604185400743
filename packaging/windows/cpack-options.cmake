# Read by cpack before it makes each zip. Every time stamp in the zips, those
# of the files in them included, is the build's date: SOURCE_DATE_EPOCH when cpack is given one, else the one the
# build was configured with. A zip's file times are local times, and so made
# in UTC.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QUIZ_SOURCE_DATE_EPOCH})
endif()
set(ENV{TZ} UTC)
