# Runs the program once end to end under valgrind's memcheck: a fresh
# directory with a zq.nes of the expected image's size (src/core/image.h's),
# the seed 42, and no error or leak allowed. Call with -DPROGRAM=<zidaza>
# -DWORK_DIR=<scratch directory> -DSOURCE_DIR=<the checkout>.
find_program(VALGRIND valgrind)
if(NOT VALGRIND)
  message("valgrind is not installed; skipping the memcheck run")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(STRINGS "${SOURCE_DIR}/src/core/image.h" size REGEX "EXPECTED_IMAGE_SIZE = [0-9]+")
string(REGEX REPLACE ".*= ([0-9]+).*" "\\1" size "${size}")
string(REPEAT "z" ${size} image)
file(WRITE "${WORK_DIR}/zq.nes" "${image}")

execute_process(
  COMMAND "${VALGRIND}" --quiet --error-exitcode=99 --leak-check=full
          --errors-for-leak-kinds=all --show-leak-kinds=all "${PROGRAM}" 42
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "status ${status} under valgrind (99: memcheck found errors):\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected standard error:\n${err}")
endif()
file(SIZE "${WORK_DIR}/zqr.nes" written)
if(NOT written EQUAL size)
  message(FATAL_ERROR "zqr.nes has ${written} bytes, not ${size}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
