# zidaza-spoiler, checked against the images that zidaza writes: for each
# seed the CSV must name, at each location's offset, the very byte that
# zidaza stored there, both must show the same seed line, and the codes must
# be the layout pinned for the seed in the JSON file that the build writes
# from tests/support/pinned_placements.h.
#
# cmake -DZIDAZA=... -DSPOILER=... -DVERSION=... -DWORK_DIR=... -DPINNED=... -P spoiler_driver_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)
macro(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failures "${failures} + 1")
endmacro()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
# 131,088 bytes of "A" (0x41): no item code looks like that, so every byte
# that zidaza stored stands out.
string(REPEAT "A" 131088 image)
file(WRITE "${WORK_DIR}/zq.nes" "${image}")

# Runs zidaza-spoiler with the arguments that follow; sets out, err, status.
function(run_spoiler)
  execute_process(COMMAND "${SPOILER}" ${ARGN} OUTPUT_VARIABLE run_out ERROR_VARIABLE run_err
                  RESULT_VARIABLE run_status)
  set(out "${run_out}" PARENT_SCOPE)
  set(err "${run_err}" PARENT_SCOPE)
  set(status "${run_status}" PARENT_SCOPE)
endfunction()

function(seed_line_of text result)
  string(REGEX MATCH "Your seed number is: -?[0-9]+" line "${text}")
  set(${result} "${line}" PARENT_SCOPE)
endfunction()

# The pinned layout of a seed (0 to 2^32 - 1) with more upgrades ON or OFF,
# as a list of 37 codes; empty when it is not pinned.
file(READ "${PINNED}" pinned_json)
function(pinned_layout seed upgrades result)
  set(${result} "" PARENT_SCOPE)
  string(JSON count LENGTH "${pinned_json}" placements)
  math(EXPR last_entry "${count} - 1")
  foreach(e RANGE 0 ${last_entry})
    string(JSON entry_seed GET "${pinned_json}" placements ${e} seed)
    string(JSON entry_upgrades GET "${pinned_json}" placements ${e} more_upgrades)
    if(entry_seed STREQUAL seed AND entry_upgrades STREQUAL upgrades)
      set(layout "")
      foreach(i RANGE 0 36)
        string(JSON code GET "${pinned_json}" placements ${e} placement ${i})
        list(APPEND layout ${code})
      endforeach()
      set(${result} "${layout}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Each case: the seed argument, then the word for more upgrades (u or
# more_upgrades) or - for none. Every seed is pinned.
set(cases "42;-" "42;u" "-1;-" "4294967295;more_upgrades" "2147483648;-" "+1000000007abc;u"
          "99999999999;-")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  list(GET cases ${i} seed)
  math(EXPR j "${i} + 1")
  list(GET cases ${j} upgrades)
  set(console_args "${seed}")
  set(spoiler_args "${seed}" --csv)
  set(upgrades_on OFF)
  if(NOT upgrades STREQUAL "-")
    set(upgrades_on ON)
    list(APPEND console_args ${upgrades})
    list(APPEND spoiler_args ${upgrades})
  endif()

  file(REMOVE "${WORK_DIR}/zqr.nes")
  execute_process(COMMAND "${ZIDAZA}" ${console_args} WORKING_DIRECTORY "${WORK_DIR}"
                  OUTPUT_VARIABLE console_out RESULT_VARIABLE console_status)
  if(NOT console_status EQUAL 0 OR NOT EXISTS "${WORK_DIR}/zqr.nes")
    fail("zidaza ${console_args} failed: ${console_out}")
    continue()
  endif()
  run_spoiler(${spoiler_args})
  if(NOT status EQUAL 0)
    fail("zidaza-spoiler ${spoiler_args} failed with ${status}: ${err}")
    continue()
  endif()

  seed_line_of("${console_out}" console_line)
  seed_line_of("${err}" spoiler_line)
  if(NOT console_line OR NOT console_line STREQUAL spoiler_line)
    fail("seed ${seed}: zidaza says '${console_line}', zidaza-spoiler '${spoiler_line}'")
  endif()
  string(REGEX REPLACE ".*: " "" shown_seed "${console_line}")
  set(seed_value "${shown_seed}")
  if(shown_seed LESS 0)
    math(EXPR seed_value "${shown_seed} + 4294967296")
  endif()
  pinned_layout("${seed_value}" ${upgrades_on} layout)
  if(NOT layout)
    fail("seed ${seed}: ${seed_value} with more upgrades ${upgrades_on} is not pinned")
  endif()

  string(REPLACE "\n" ";" rows "${out}")
  list(POP_FRONT rows header)
  list(FILTER rows EXCLUDE REGEX "^$")
  if(NOT header STREQUAL "index,offset,group,item,mark,requires,sphere")
    fail("seed ${seed}: CSV header '${header}'")
  endif()
  list(LENGTH rows row_count)
  if(NOT row_count EQUAL 37)
    fail("seed ${seed}: ${row_count} CSV rows")
  endif()
  set(expected_index 0)
  set(missiles 0)
  foreach(row IN LISTS rows)
    string(REPLACE "," ";" cells "${row}")
    list(GET cells 0 index)
    list(GET cells 1 offset)
    list(GET cells 3 item)
    list(GET cells 4 mark)
    if(NOT index EQUAL expected_index)
      fail("seed ${seed}: row '${row}' out of order")
    endif()
    math(EXPR expected_index "${expected_index} + 1")
    math(EXPR at "${offset}")
    file(READ "${WORK_DIR}/zqr.nes" byte OFFSET ${at} LIMIT 1 HEX)
    math(EXPR stored "0x${byte}")
    if(NOT stored EQUAL item)
      fail("seed ${seed}: location ${index} at ${offset} holds ${stored} in zqr.nes, spoiler says ${item}")
    endif()
    if(layout)
      list(GET layout ${index} pinned_item)
      if(NOT item EQUAL pinned_item)
        fail("seed ${seed}: location ${index} holds ${item}, the pinned layout ${pinned_item}")
      endif()
    endif()
    if(item EQUAL 9)
      math(EXPR missiles "${missiles} + 1")
      if(NOT mark STREQUAL "missile")
        fail("seed ${seed}: row '${row}' not marked as a missile")
      endif()
    endif()
  endforeach()
  # More upgrades turns 11 of the 21 missiles into upgrades.
  set(expected_missiles 21)
  if(upgrades_on)
    set(expected_missiles 10)
  endif()
  if(NOT missiles EQUAL expected_missiles)
    fail("seed ${seed}: ${missiles} missiles placed, expected ${expected_missiles}")
  endif()

  # The text form shows the same layout: the same check code and seed line.
  list(REMOVE_ITEM spoiler_args --csv)
  set(csv_notes "${err}")
  run_spoiler(${spoiler_args})
  string(REGEX MATCH "Check code: [0-9A-F]+" csv_code "${csv_notes}")
  string(REGEX MATCH "Check code: [0-9A-F]+" text_code "${out}")
  seed_line_of("${out}" text_line)
  if(NOT status EQUAL 0 OR NOT csv_code OR NOT csv_code STREQUAL text_code
     OR NOT text_line STREQUAL spoiler_line)
    fail("seed ${seed}: text form says '${text_code}' '${text_line}', CSV '${csv_code}' '${spoiler_line}'")
  endif()
  if(NOT err STREQUAL "")
    fail("seed ${seed}: the text form wrote to standard error: ${err}")
  endif()
endforeach()

# No seed, and a seed that reads as 0, take the clock and say so.
foreach(args "" "0" "pretend")
  string(TIMESTAMP before "%s" UTC)
  run_spoiler(${args})
  string(TIMESTAMP after "%s" UTC)
  seed_line_of("${out}" line)
  string(REGEX REPLACE ".*: " "" clock_seed "${line}")
  # A missing seed line leaves no number, which no comparison would notice.
  if(NOT status EQUAL 0 OR NOT out MATCHES "Generating a seed based on time"
     OR NOT clock_seed MATCHES "^[0-9]+$" OR clock_seed LESS before OR clock_seed GREATER after)
    fail("'${args}' did not take the clock (${before} to ${after}): ${out}")
  endif()
endforeach()

# The words of zidaza that name no layout, long or short, change nothing.
run_spoiler(42 --csv)
set(plain_out "${out}")
set(plain_err "${err}")
foreach(words "save_seed;pretend" "s;p")
  run_spoiler(42 ${words} --csv)
  if(NOT status EQUAL 0 OR NOT out STREQUAL plain_out OR NOT err STREQUAL plain_err)
    fail("42 ${words}: status ${status}, notes '${err}', unlike 42 alone: '${plain_err}'")
  endif()
endforeach()

# --help prints the usage on standard output; an unknown flag on standard
# error, with status 1 and nothing on standard output.
run_spoiler(--help)
if(NOT status EQUAL 0 OR NOT out MATCHES "^usage: zidaza-spoiler SEED" OR NOT err STREQUAL "")
  fail("--help: status ${status}, out '${out}', err '${err}'")
endif()
# --version prints the project's version alone, whatever else is given.
foreach(args "--version" "42;u;--version")
  run_spoiler(${args})
  if(NOT status EQUAL 0 OR NOT out STREQUAL "zidaza-spoiler ${VERSION}\n" OR NOT err STREQUAL "")
    fail("${args}: status ${status}, out '${out}', err '${err}'")
  endif()
endforeach()
run_spoiler(42 --cvs)
if(NOT status EQUAL 1 OR NOT out STREQUAL ""
   OR NOT err MATCHES "unknown option --cvs\nusage: zidaza-spoiler")
  fail("--cvs: status ${status}, out '${out}', err '${err}'")
endif()

# Output that cannot be written whole is a failure, never a success.
if(EXISTS /dev/full)
  execute_process(COMMAND "${SPOILER}" 42 OUTPUT_FILE /dev/full ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT err MATCHES "cannot write the spoiler")
    fail("writing to /dev/full: status ${status}, err '${err}'")
  endif()
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} checks of zidaza-spoiler failed")
endif()
