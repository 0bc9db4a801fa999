# Writes the players' guide (packaging/players-guide.txt) in one platform's
# form: the lines tagged for other platforms left out, the tags removed.
#
#   cmake -DFORM=windows|linux|installed -DVERSION=2.0 -DOUT=README.txt
#         [-DPAGE=/usr/share/zidaza/zidaza.html] [-DLICENSE=/usr/share/doc/zidaza/copyright]
#         -P packaging/players_guide.cmake
#
# A line that starts with {TAGS} is kept only when each of its TAGS holds:
# a form (windows, linux, installed; unix is linux or installed) must be
# FORM, and page holds when the form has the page (always, except an
# installed form without PAGE). The windows form is the zip's, with CR LF line ends; the
# linux form the archive's, the programs beside the guide; the installed
# form that of an install under a prefix (the Debian package's), the
# programs on the PATH, PAGE and LICENSE where the install put those files.
cmake_minimum_required(VERSION 3.25)

if(NOT FORM MATCHES "^(windows|linux|installed)$" OR NOT VERSION OR NOT OUT)
  message(FATAL_ERROR "players_guide.cmake: give FORM (windows, linux or installed), VERSION and OUT")
endif()
# The tags that hold in this form.
set(holding ${FORM})
if(NOT FORM STREQUAL "windows")
  list(APPEND holding unix)
endif()
if(PAGE OR NOT FORM STREQUAL "installed")
  list(APPEND holding page)
endif()

file(READ "${CMAKE_CURRENT_LIST_DIR}/players-guide.txt" text)
# One list entry a line: the text's own ';' and brackets would split or
# join entries, so they are hidden while it is a list.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "[" "<open>" text "${text}")
string(REPLACE "]" "<close>" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(guide "")
foreach(line IN LISTS lines)
  if(line MATCHES "^{([a-z ]+)}(.*)$")
    set(body "${CMAKE_MATCH_2}")
    string(REPLACE " " ";" tags "${CMAKE_MATCH_1}")
    set(keep ON)
    foreach(tag IN LISTS tags)
      if(NOT tag MATCHES "^(page|unix|windows|linux|installed)$")
        message(FATAL_ERROR "players_guide.cmake: unknown tag {${tag}} in: ${line}")
      elseif(NOT tag IN_LIST holding)
        set(keep OFF)
      endif()
    endforeach()
    if(NOT keep)
      continue()
    endif()
    set(line "${body}")
  endif()
  string(APPEND guide "${line}\n")
endforeach()

# Two blank lines at most, where a left-out block leaves more.
string(REGEX REPLACE "\n\n\n\n+" "\n\n\n" guide "${guide}")
string(REPLACE "<semicolon>" ";" guide "${guide}")
string(REPLACE "<open>" "[" guide "${guide}")
string(REPLACE "<close>" "]" guide "${guide}")
string(REPLACE "@VERSION@" "${VERSION}" guide "${guide}")
string(REPLACE "@PAGE@" "${PAGE}" guide "${guide}")
string(REPLACE "@LICENSE@" "${LICENSE}" guide "${guide}")
if(guide MATCHES "@[A-Z]+@")
  message(FATAL_ERROR "players_guide.cmake: ${CMAKE_MATCH_0} is not given")
endif()
if(FORM STREQUAL "windows")
  string(REPLACE "\n" "\r\n" guide "${guide}")
endif()
file(WRITE "${OUT}" "${guide}")
