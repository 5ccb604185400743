# Installation: the program, its manual page and documents. On Windows the
# install is what the zips hold; elsewhere it is what a distribution's
# package build (debian/rules) installs and ships, under the usual
# GNUInstallDirs variables: CMAKE_INSTALL_BINDIR=games for Debian's
# /usr/games, the manual page in CMAKE_INSTALL_MANDIR/man6, the changelog and
# licence in CMAKE_INSTALL_DOCDIR. An install keeps the program's debug
# information, from which failure reports take their source lines; a
# package strips it and ships it apart.
include(GNUInstallDirs)

# The licence's copyright line, which the Windows program's version resource
# states and the test of the release's metadata holds debian/copyright to.
file(READ LICENSE QUIZ_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
if(NOT QUIZ_LICENSE MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE: no copyright line")
endif()
set(QUIZ_COPYRIGHT "${CMAKE_MATCH_1}")

# Every time stamp in what the build makes is the release's date, or
# SOURCE_DATE_EPOCH, as reproducible builds define it, when that is set, so
# that the same sources always make the same files.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUIZ_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(QUIZ_SOURCE_DATE_EPOCH ${QUIZ_RELEASE_EPOCH})
endif()

# The teacher's answer key, answer-key.txt, written from the quiz's own bank
# by answerkey.cpp: every answer that the quiz takes as right is in it, as
# the quiz compares them. It runs on the build machine, so a cross build
# compiles it with the build machine's compiler; a native build, as a target
# of its own, with the program's warnings and checks. It ships beside the
# program with the licence, not in the source release, and with the line
# ends of the platform's texts.
if(CMAKE_CROSSCOMPILING)
  quiz_require_program(QUIZ_BUILD_MACHINE_CXX NAMES c++ g++ PACKAGE g++ JOB build)
  set(ANSWERKEY_SOURCES ${PROJECT_SOURCE_DIR}/packaging/answerkey.cpp
      ${PROJECT_SOURCE_DIR}/src/quiz/bank.cpp)
  set(ANSWERKEY_PROGRAM ${PROJECT_BINARY_DIR}/answerkey-build-machine)
  add_custom_command(OUTPUT ${ANSWERKEY_PROGRAM}
    COMMAND ${QUIZ_BUILD_MACHINE_CXX} -std=c++20 -I${PROJECT_SOURCE_DIR}/src/quiz
            ${ANSWERKEY_SOURCES} -o ${ANSWERKEY_PROGRAM}
    DEPENDS ${ANSWERKEY_SOURCES} src/quiz/bank.h src/quiz/question.h VERBATIM)
else()
  add_executable(answerkey packaging/answerkey.cpp src/quiz/bank.cpp)
  target_include_directories(answerkey PRIVATE src/quiz)
  target_link_libraries(answerkey PRIVATE quiz_build_flags)
  set(ANSWERKEY_PROGRAM answerkey)
  list(APPEND QUIZ_PROGRAM_TARGETS answerkey)
endif()
if(WIN32)
  set(ANSWERKEY_LINEBREAK crlf)
else()
  set(ANSWERKEY_LINEBREAK lf)
endif()
set(QUIZ_ANSWER_KEY ${PROJECT_BINARY_DIR}/answer-key.txt)
add_custom_command(OUTPUT ${QUIZ_ANSWER_KEY}
  COMMAND ${ANSWERKEY_PROGRAM} ${QUIZ_ANSWER_KEY} ${PROJECT_VERSION} ${ANSWERKEY_LINEBREAK}
  DEPENDS ${ANSWERKEY_PROGRAM} VERBATIM)
add_custom_target(answerkeytext ALL DEPENDS ${QUIZ_ANSWER_KEY})

if(WIN32)
  # The program stripped, and its debug information apart in
  # progquiz.debug, which the program names (a debuglink) and with which the
  # addresses of its failure reports can be resolved. objcopy writes PE
  # headers stamped with SOURCE_DATE_EPOCH, or else the time: 0 keeps the
  # linker's empty stamp.
  set(OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(OUTPUT stripped/progquiz.exe progquiz.debug
    COMMAND ${OBJCOPY} --only-keep-debug $<TARGET_FILE:progquiz> progquiz.debug
    COMMAND ${CMAKE_COMMAND} -E make_directory stripped
    COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=progquiz.debug
            $<TARGET_FILE:progquiz> stripped/progquiz.exe
    DEPENDS progquiz VERBATIM)
  add_custom_target(stripped ALL DEPENDS stripped/progquiz.exe progquiz.debug)

  # The version resource that Windows shows in the file's properties.
  enable_language(RC)
  configure_file(packaging/windows/progquiz.rc.in progquiz.rc @ONLY)
  add_library(versionresource OBJECT ${PROJECT_BINARY_DIR}/progquiz.rc)
  target_link_libraries(progquiz PRIVATE versionresource)

  # The Windows Installer package's upgrade code is the product's for good;
  # each version's product code, which the README gives, is made from it
  # and the version.
  set(QUIZ_MSI_UPGRADE_CODE 89FC48D6-3CE6-46C7-AC62-99262F8AC58A)
  string(UUID QUIZ_MSI_PRODUCT_CODE NAMESPACE ${QUIZ_MSI_UPGRADE_CODE}
         NAME "product ${PROJECT_VERSION}" TYPE SHA1 UPPER)

  # Two zips: the program with its README and licence (text files with CR
  # LF line ends), and its debug information.
  # The README's example is the report of this build's program, made from
  # the program file once it is linked.
  add_custom_command(OUTPUT README.txt
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
            -DOUT=${PROJECT_BINARY_DIR}/README.txt -DPROGRAM=$<TARGET_FILE:progquiz>
            -DOBJDUMP=${CMAKE_OBJDUMP} -DMAIN=${PROJECT_SOURCE_DIR}/src/quiz/main.cpp
            -DQUIZ_MSI_PRODUCT_CODE=${QUIZ_MSI_PRODUCT_CODE}
            -DPROJECT_VERSION=${PROJECT_VERSION} -DQUIZ_REPORT_TO=${QUIZ_REPORT_TO}
            -P ${PROJECT_SOURCE_DIR}/packaging/windows/readme.cmake
    DEPENDS progquiz packaging/windows/README.txt.in packaging/windows/readme.cmake
            src/quiz/main.cpp
    VERBATIM)
  add_custom_target(readme ALL DEPENDS README.txt)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/stripped/progquiz.exe DESTINATION . COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
          ${QUIZ_ANSWER_KEY} DESTINATION . COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/progquiz.debug ${PROJECT_BINARY_DIR}/LICENSE.txt
          DESTINATION . COMPONENT debug)

  set(CPACK_PACKAGE_VENDOR "progquiz developers")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL program debug)
  set(CPACK_ARCHIVE_PROGRAM_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64)
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64-debug)
  # Every time stamp in the zips is the build's date, and a SHA256SUMS
  # lists them.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/cpack-options.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/checksums.cmake)
  set(CPACK_QUIZ_SOURCE_DATE_EPOCH ${QUIZ_SOURCE_DATE_EPOCH})

  # The Windows Installer package, built with the program (target msi) from
  # the files of the program's zip, beside the zips; cpack's SHA256SUMS
  # lists it with them.
  quiz_require_program(WIXL NAMES wixl PACKAGE wixl JOB windows)
  quiz_require_program(MSIBUILD NAMES msibuild PACKAGE msitools JOB windows)
  configure_file(packaging/windows/progquiz.wxs.in progquiz.wxs @ONLY)
  set(QUIZ_MSI ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64.msi)
  set(QUIZ_MSI_FILES ${PROJECT_BINARY_DIR}/stripped/progquiz.exe
      ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt ${QUIZ_ANSWER_KEY})
  add_custom_command(OUTPUT ${QUIZ_MSI}
    COMMAND ${CMAKE_COMMAND} -DWIXL=${WIXL} -DMSIBUILD=${MSIBUILD}
            -DWXS=${PROJECT_BINARY_DIR}/progquiz.wxs "-DFILES=${QUIZ_MSI_FILES}"
            -DSTAGING=${PROJECT_BINARY_DIR}/msi -DEPOCH=${QUIZ_SOURCE_DATE_EPOCH}
            -DNAMESPACE=${QUIZ_MSI_UPGRADE_CODE} -DOUTPUT=${QUIZ_MSI}
            -P ${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake
    DEPENDS ${QUIZ_MSI_FILES} ${PROJECT_BINARY_DIR}/progquiz.wxs
            ${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake
    VERBATIM)
  add_custom_target(msi ALL DEPENDS ${QUIZ_MSI})
  set(CPACK_QUIZ_MSI ${QUIZ_MSI})
  include(CPack)
else()
  # The WebAssembly build's program is its page (packaging/web.cmake),
  # opened or put on a web server as it is: it installs no program file.
  if(NOT EMSCRIPTEN)
    install(TARGETS progquiz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  # The manual page, dated by the release.
  configure_file(doc/progquiz.6.in doc/progquiz.6 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/doc/progquiz.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
  install(FILES LICENSE ${QUIZ_ANSWER_KEY} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
