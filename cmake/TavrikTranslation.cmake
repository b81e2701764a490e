# Makes a .qm from a .ts with lrelease and fails when any message in it has no translation.
#   cmake -DLRELEASE=... -DTS=... -DQM=... -P TavrikTranslation.cmake
# With -DLUPDATE=... -DSOURCES=dir1;dir2 (and -DINCLUDES=dir1;dir2, where the sources' headers
# are found, so that a class's messages get its full name) the .ts is first brought up to date with the messages
# the sources mark for translation, in a copy beside QM, so that a message marked in the code
# but missing from the .ts, or left untranslated in it, fails as well.
cmake_minimum_required(VERSION 3.25)
foreach(variable LRELEASE TS QM)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(ts "${TS}")
if(DEFINED LUPDATE)
  get_filename_component(name "${TS}" NAME)
  set(ts "${QM}.${name}")
  file(COPY_FILE "${TS}" "${ts}")
  # Lists may come separated by '|', which survives a test's command line.
  string(REPLACE "|" ";" SOURCES "${SOURCES}")
  string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
  list(TRANSFORM INCLUDES PREPEND "-I")
  execute_process(COMMAND "${LUPDATE}" -silent -locations none ${INCLUDES} ${SOURCES} -ts "${ts}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${SOURCES}:\n${output}")
  endif()
endif()

execute_process(COMMAND "${LRELEASE}" "${ts}" -qm "${QM}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lrelease failed on ${ts}:\n${output}")
endif()
set(unfinished 0)
set(untranslated 0)
if(output MATCHES "([0-9]+) unfinished")
  set(unfinished "${CMAKE_MATCH_1}")
endif()
if(output MATCHES "Ignored ([0-9]+) untranslated")
  set(untranslated "${CMAKE_MATCH_1}")
endif()
if(unfinished GREATER 0 OR untranslated GREATER 0)
  # Name the messages, so that whoever added them sees what to translate.
  file(READ "${ts}" text)
  string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation type=\"unfinished\"[^<]*</translation>"
    missing "${text}")
  set(list "")
  foreach(entry ${missing})
    string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" source "${entry}")
    string(APPEND list "\n  ${source}")
  endforeach()
  message(FATAL_ERROR "${TS}: ${unfinished} unfinished and ${untranslated} untranslated "
    "message(s); give each its translation in ${TS}:${list}")
endif()
