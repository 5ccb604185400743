# Writes the Windows README from README.txt.in, with CR LF line ends, and
# with its example taken from the program that it ships with: the failure
# report of progquiz.exe when it cannot write its first line, and the source
# line of that report's address. That report names one frame, main's call of
# the banner's WRITELINE, whose address is the one that the call returns to:
# the instruction after the call on the banner's line, as objdump's
# disassembly of main with its source lines shows it.
#
#   cmake -DIN=README.txt.in -DOUT=README.txt -DPROGRAM=progquiz.exe
#         -DOBJDUMP=objdump -DMAIN=src/quiz/main.cpp
#         -DPROJECT_VERSION=V -DQUIZ_REPORT_TO=TEXT
#         -DQUIZ_MSI_PRODUCT_CODE=CODE -P readme.cmake

cmake_minimum_required(VERSION 3.25)

# The banner's line in the driver.
file(STRINGS ${MAIN} SOURCE_LINES)
set(NUMBER 0)
set(BANNER_LINE "")
foreach(TEXT IN LISTS SOURCE_LINES)
  math(EXPR NUMBER "${NUMBER} + 1")
  if(TEXT MATCHES "WRITELINE\\(\"Welcome")
    set(BANNER_LINE ${NUMBER})
  endif()
endforeach()
if(NOT BANNER_LINE)
  message(FATAL_ERROR "${MAIN}: no WRITELINE of the banner")
endif()

execute_process(COMMAND ${OBJDUMP} --disassemble=main --line-numbers --no-show-raw-insn
                        ${PROGRAM}
                OUTPUT_FILE ${OUT}.disassembly RESULT_VARIABLE FAILED)
if(FAILED)
  message(FATAL_ERROR "${OBJDUMP} could not disassemble ${PROGRAM}")
endif()
file(STRINGS ${OUT}.disassembly DISASSEMBLY)
file(REMOVE ${OUT}.disassembly)
set(LINE "")
set(CALLED FALSE)
set(RETURN_ADDRESS "")
foreach(TEXT IN LISTS DISASSEMBLY)
  if(TEXT MATCHES "^[^ \t].*main\\.cpp:([0-9]+)( \\(discriminator [0-9]+\\))?$")
    set(LINE ${CMAKE_MATCH_1})
  elseif(TEXT MATCHES "^[^ \t].*:[0-9]+")
    set(LINE "")
  elseif(TEXT MATCHES "^ +([0-9a-f]+):\t(.*)$")
    if(CALLED)
      set(RETURN_ADDRESS ${CMAKE_MATCH_1})
      break()
    endif()
    if(LINE EQUAL BANNER_LINE AND CMAKE_MATCH_2 MATCHES "^call")
      set(CALLED TRUE)
    endif()
  endif()
endforeach()
if(NOT RETURN_ADDRESS)
  message(FATAL_ERROR "${PROGRAM}: no call on line ${BANNER_LINE} of ${MAIN} in main")
endif()

# The report's address, 16 hexadecimal digits in capitals, and the address
# of the call itself, one less, as addr2line takes it.
string(TOUPPER ${RETURN_ADDRESS} DIGITS)
string(LENGTH ${DIGITS} LENGTH)
math(EXPR PADDING "16 - ${LENGTH}")
string(REPEAT 0 ${PADDING} ZEROS)
set(QUIZ_EXAMPLE_ADDRESS ${ZEROS}${DIGITS})
math(EXPR CALL "0x${RETURN_ADDRESS} - 1" OUTPUT_FORMAT HEXADECIMAL)
string(TOUPPER ${CALL} CALL)
string(REPLACE "0X" "0x" QUIZ_EXAMPLE_CALL ${CALL})
set(QUIZ_EXAMPLE_LINE ${BANNER_LINE})

# Every name that the README takes is given: none comes out empty unseen.
file(READ ${IN} TEMPLATE)
string(REGEX MATCHALL "@[A-Za-z_]+@" NAMES "${TEMPLATE}")
foreach(NAME IN LISTS NAMES)
  string(REPLACE "@" "" NAME ${NAME})
  if(NOT DEFINED ${NAME})
    message(FATAL_ERROR "${IN} names @${NAME}@, which readme.cmake is not given")
  endif()
endforeach()
configure_file(${IN} ${OUT} @ONLY NEWLINE_STYLE CRLF)
