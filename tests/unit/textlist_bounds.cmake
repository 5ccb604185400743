# A TEXTLIST compiles with one text up to its capacity, and with none or one
# more than that it does not, for its bound's own reason: a list out of
# bounds that compiled, or failed for another, would break a question of the
# bank in silence. Each case compiles textlist_bounds.cpp on its own.
#
#   cmake -DCOMPILER=CXX -DSOURCE=FILE -DINCLUDE=DIRECTORY -P textlist_bounds.cmake

# The cases: the capacity's name in question.h, the count of texts, and
# whether the list compiles.
set(CASES
  "OPTIONLINES 0 no"
  "OPTIONLINES 1 yes"
  "OPTIONLINES 4 yes"
  "OPTIONLINES 5 no"
  "ACCEPTEDANSWERS 8 yes"
  "ACCEPTEDANSWERS 9 no")
set(BOUND "a text list holds from one to CAPACITY texts")

set(FAILED "")
foreach(CASE IN LISTS CASES)
  separate_arguments(FIELDS UNIX_COMMAND "${CASE}")
  list(GET FIELDS 0 CAPACITY)
  list(GET FIELDS 1 COUNT)
  list(GET FIELDS 2 COMPILES)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I ${INCLUDE} -DTESTEDROOM=${CAPACITY}
            -DTESTEDCOUNT=${COUNT} ${SOURCE}
    RESULT_VARIABLE STATUS OUTPUT_VARIABLE SAID ERROR_VARIABLE SAID)
  string(FIND "${SAID}" "${BOUND}" AT)
  if(COMPILES AND NOT STATUS EQUAL 0)
    string(APPEND FAILED "${COUNT} of ${CAPACITY} does not compile:\n${SAID}\n")
  elseif(NOT COMPILES AND STATUS EQUAL 0)
    string(APPEND FAILED "${COUNT} of ${CAPACITY} compiles\n")
  elseif(NOT COMPILES AND AT EQUAL -1)
    string(APPEND FAILED "${COUNT} of ${CAPACITY} fails, but not for its bound:\n${SAID}\n")
  endif()
endforeach()
if(FAILED)
  message(FATAL_ERROR "${FAILED}")
endif()
