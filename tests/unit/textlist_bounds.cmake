# A TEXTLIST compiles with one text up to its capacity, and with none or one
# more than that it does not, for its bound's own reason; nor does a question
# with an option left out, whose list is then empty. A list out of bounds
# that compiled, or failed for another reason, would break a question of the
# bank in silence. Each case compiles textlist_bounds.cpp on its own.
#
#   cmake -DCOMPILER=CXX -DSOURCE=FILE -DINCLUDE=DIRECTORY -P textlist_bounds.cmake

# The cases: the capacity's name in question.h, the count of texts, the
# options of the question written, and how the two compile: "yes"; "bound",
# failing for the bound; or "no", failing for a reason that the compiler
# chooses (GCC, with an option left out, gives the list no constructor
# without texts before it takes the one with none).
set(CASES
  "OPTIONLINES 0 4 bound"
  "OPTIONLINES 1 4 yes"
  "OPTIONLINES 4 4 yes"
  "OPTIONLINES 5 4 bound"
  "ACCEPTEDANSWERS 8 4 yes"
  "ACCEPTEDANSWERS 9 4 bound"
  "OPTIONLINES 1 3 no")
set(BOUND "a text list holds from one to CAPACITY texts")

set(FAILED "")
foreach(CASE IN LISTS CASES)
  separate_arguments(FIELDS UNIX_COMMAND "${CASE}")
  list(GET FIELDS 0 CAPACITY)
  list(GET FIELDS 1 COUNT)
  list(GET FIELDS 2 OPTIONS)
  list(GET FIELDS 3 COMPILES)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I ${INCLUDE} -DTESTEDROOM=${CAPACITY}
            -DTESTEDCOUNT=${COUNT} -DTESTEDOPTIONS=${OPTIONS} ${SOURCE}
    RESULT_VARIABLE STATUS OUTPUT_VARIABLE SAID ERROR_VARIABLE SAID)
  string(FIND "${SAID}" "${BOUND}" AT)
  set(NAMED "${COUNT} of ${CAPACITY}, ${OPTIONS} options,")
  if(COMPILES STREQUAL "yes" AND NOT STATUS EQUAL 0)
    string(APPEND FAILED "${NAMED} does not compile:\n${SAID}\n")
  elseif(NOT COMPILES STREQUAL "yes" AND STATUS EQUAL 0)
    string(APPEND FAILED "${NAMED} compiles\n")
  elseif(COMPILES STREQUAL "bound" AND AT EQUAL -1)
    string(APPEND FAILED "${NAMED} fails, but not for its bound:\n${SAID}\n")
  endif()
endforeach()
if(FAILED)
  message(FATAL_ERROR "${FAILED}")
endif()
