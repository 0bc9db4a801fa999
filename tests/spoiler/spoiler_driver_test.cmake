# zidaza-spoiler, checked against the images that zidaza writes: for each
# seed the CSV must name, at each location's offset, the very byte that
# zidaza stored there, and both must show the same seed line.
#
# cmake -DZIDAZA=... -DSPOILER=... -DWORK_DIR=... -P spoiler_driver_test.cmake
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

# Each case: the seed argument, then u for more upgrades or - for none.
set(cases "42;-" "42;u" "-1;-" "4294967295;u" "2147483648;-" "+123abc;u" "99999999999;-")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  list(GET cases ${i} seed)
  math(EXPR j "${i} + 1")
  list(GET cases ${j} upgrades)
  set(console_args "${seed}")
  set(spoiler_args "${seed}" --csv)
  if(upgrades STREQUAL "u")
    list(APPEND console_args u)
    list(APPEND spoiler_args u)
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
    if(item EQUAL 9)
      math(EXPR missiles "${missiles} + 1")
      if(NOT mark STREQUAL "missile")
        fail("seed ${seed}: row '${row}' not marked as a missile")
      endif()
    endif()
  endforeach()
  # More upgrades turns 11 of the 21 missiles into upgrades.
  set(expected_missiles 21)
  if(upgrades STREQUAL "u")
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
  if(NOT status EQUAL 0 OR NOT out MATCHES "Generating a seed based on time"
     OR clock_seed LESS before OR clock_seed GREATER after)
    fail("'${args}' did not take the clock (${before} to ${after}): ${out}")
  endif()
endforeach()

# --help prints the usage on standard output; an unknown flag on standard
# error, with status 1 and nothing on standard output.
run_spoiler(--help)
if(NOT status EQUAL 0 OR NOT out MATCHES "^usage: zidaza-spoiler SEED" OR NOT err STREQUAL "")
  fail("--help: status ${status}, out '${out}', err '${err}'")
endif()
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
