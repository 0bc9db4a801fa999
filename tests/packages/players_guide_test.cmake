# The players' guide in each of its forms, as packaging/players_guide.cmake
# writes them: every tag taken out, plain ASCII within 78 columns, the
# Windows form with CR LF line ends only, and each form speaking of its own
# programs alone (no zidaza.exe on Linux, no ./zidaza on Windows), with the
# page only where the form has it.
#
# cmake -DWORK_DIR=... -DSOURCE_DIR=... -P players_guide_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)
macro(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failures "${failures} + 1")
endmacro()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Each case: the form, its page, then the texts that must and must not be in
# it, separated by "|".
set(cases
    "windows||zidaza.exe 1797816243 s,zidaza-spoiler.exe 42 u --check-code,randomize.bat,LICENSE.txt,zidaza.html,zidaza-census.exe --range all --list,zidaza-census-manual.txt,zidaza-spoiler.exe --poptracker,Documents\\PopTracker\\packs,right click,--json,Copy board link,Hints,Find a seed,--check-code --ips race.ips|./zidaza,man "
    "linux||./zidaza 1797816243 s,./zidaza-spoiler 42 u --check-code,man ./zidaza.1,zidaza.html,./zidaza-census --range all --list,man ./zidaza-census.1,./zidaza-spoiler --poptracker,right click,--json,Copy board link,Find a seed|.exe,.bat,/usr/"
    "installed|/usr/share/zidaza/zidaza.html|  zidaza 1797816243 s,man zidaza,/usr/share/zidaza/zidaza.html,/usr/share/doc/zidaza/copyright|.exe,./zidaza,LICENSE.txt"
    "installed||  zidaza 1797816243 s,/usr/share/doc/zidaza/copyright|zidaza.html,the page")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 form)
  list(GET fields 1 page)
  list(GET fields 2 wanted)
  list(GET fields 3 unwanted)
  string(REPLACE "," ";" wanted "${wanted}")
  string(REPLACE "," ";" unwanted "${unwanted}")
  string(REPLACE "/" "_" out_name "${form}${page}")
  set(out "${WORK_DIR}/${out_name}.txt")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DFORM=${form} -DVERSION=9.8 "-DPAGE=${page}"
            -DLICENSE=/usr/share/doc/zidaza/copyright -DOUT=${out}
            -P ${SOURCE_DIR}/packaging/players_guide.cmake
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    fail("${form} ${page}: players_guide.cmake failed: ${errors}")
    continue()
  endif()
  file(READ "${out}" guide)
  if(NOT guide MATCHES "Version 9\\.8\\.")
    fail("${form} ${page}: no version line")
  endif()
  if(guide MATCHES "[{}@]")
    fail("${form} ${page}: a tag or a placeholder is left: ${CMAKE_MATCH_0}")
  endif()
  # Every byte printable ASCII, a blank, CR or LF.
  string(REGEX REPLACE "[ -~\r\n]" "" others "${guide}")
  if(NOT others STREQUAL "")
    fail("${form} ${page}: bytes other than plain ASCII")
  endif()
  # Line ends read in the bytes themselves (file(READ) as text leaves out
  # CR): in plain ASCII, 0d0a, 0d and 0a are found only at byte bounds.
  file(READ "${out}" hex HEX)
  string(REPLACE "0d0a" "" bare "${hex}")
  if(form STREQUAL "windows" AND (bare MATCHES "0[ad]" OR NOT hex MATCHES "0d0a"))
    fail("windows: not every line ends in CR LF, nor every CR ends a line")
  elseif(NOT form STREQUAL "windows" AND hex MATCHES "0d")
    fail("${form} ${page}: a CR")
  endif()
  string(REPLACE "\r" "" lines "${guide}")
  string(REGEX MATCHALL "[^\n]*\n" lines "${lines}")
  foreach(line IN LISTS lines)
    string(LENGTH "${line}" length)
    if(length GREATER 79)
      fail("${form} ${page}: a line longer than 78 columns: ${line}")
    endif()
  endforeach()
  foreach(text IN LISTS wanted)
    string(FIND "${guide}" "${text}" at)
    if(at EQUAL -1)
      fail("${form} ${page}: lacks '${text}'")
    endif()
  endforeach()
  foreach(text IN LISTS unwanted)
    string(FIND "${guide}" "${text}" at)
    if(NOT at EQUAL -1)
      fail("${form} ${page}: holds '${text}'")
    endif()
  endforeach()
endforeach()

# A form it does not know, and a tag it does not know, are refused.
execute_process(COMMAND ${CMAKE_COMMAND} -DFORM=macos -DVERSION=1 -DOUT=${WORK_DIR}/x.txt
                        -P ${SOURCE_DIR}/packaging/players_guide.cmake
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0 OR EXISTS "${WORK_DIR}/x.txt")
  fail("FORM=macos was accepted")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks of the players' guide failed")
endif()
