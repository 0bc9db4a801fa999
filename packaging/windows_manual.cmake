# Writes the Windows form of a manual page (man/*.1), for the zip's manuals
# as text: the programs named as zidaza.exe, zidaza-spoiler.exe and
# zidaza-census.exe, the other manuals by their files, and the passages
# that hold only on POSIX systems left out.
#
#   cmake -DIN=man/zidaza.1 -DOUT=zidaza-windows.1 -P packaging/windows_manual.cmake
#
# In the page, a comment line .\" {unix} starts a passage of the POSIX form
# alone, and .\" {windows} one of the Windows form alone, whose lines are
# written as comments (.\" followed by the line), so that man shows them
# nowhere; .\" {end} ends either.
cmake_minimum_required(VERSION 3.25)

if(NOT IN OR NOT OUT)
  message(FATAL_ERROR "windows_manual.cmake: give IN and OUT")
endif()
file(READ "${IN}" text)
# One list entry a line, as in players_guide.cmake.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "[" "<open>" text "${text}")
string(REPLACE "]" "<close>" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(page "")
set(passage all)
set(example OFF)
set(program "zidaza(\\\\-spoiler|\\\\-census)?")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\.\\\\\" {(unix|windows|end)}$")
    if(CMAKE_MATCH_1 STREQUAL "end")
      if(passage STREQUAL "all")
        message(FATAL_ERROR "windows_manual.cmake: ${IN}: {end} with no passage open")
      endif()
      set(passage all)
    elseif(NOT passage STREQUAL "all")
      message(FATAL_ERROR "windows_manual.cmake: ${IN}: {${CMAKE_MATCH_1}} inside {${passage}}")
    else()
      set(passage "${CMAKE_MATCH_1}")
    endif()
    continue()
  endif()
  if(passage STREQUAL "unix")
    continue()
  endif()
  if(passage STREQUAL "windows")
    if(NOT line MATCHES "^\\.\\\\\" ")
      message(FATAL_ERROR "windows_manual.cmake: ${IN}: a {windows} line that is no comment: ${line}")
    endif()
    string(REGEX REPLACE "^\\.\\\\\" " "" line "${line}")
  endif()
  # A reference to another manual page names its file in the zip.
  string(REGEX REPLACE "^\\.BR (${program}) \\(1\\)(.*)$" ".BR \\1.exe \" (\\\\%\\1\\\\-manual.txt)\\3\"" line
                       "${line}")
  # The program in bold, and a command line of an example.
  string(REGEX REPLACE "^\\.B (${program})( |$)" ".B \\1.exe\\3" line "${line}")
  if(line STREQUAL ".EX")
    set(example ON)
  elseif(line STREQUAL ".EE")
    set(example OFF)
  elseif(example)
    string(REGEX REPLACE "^(${program})( |$)" "\\1.exe\\3" line "${line}")
  endif()
  string(APPEND page "${line}\n")
endforeach()
if(NOT passage STREQUAL "all")
  message(FATAL_ERROR "windows_manual.cmake: ${IN}: a {${passage}} passage is not ended")
endif()
string(REPLACE "<semicolon>" ";" page "${page}")
string(REPLACE "<open>" "[" page "${page}")
string(REPLACE "<close>" "]" page "${page}")
file(WRITE "${OUT}" "${page}")
