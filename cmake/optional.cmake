# zidaza_optional(OPTION WHAT [CONDITION NEEDED]...): the cache variable
# OPTION chooses an optional part: AUTO (the default) builds it when every
# CONDITION holds and names what is NEEDED in a configure message when one
# does not, ON (or another true value) makes a missing one a configure
# error, OFF leaves the part out. A CONDITION is the words of an if(), e.g.
# "NOT WIN32". Sets OPTION_ENABLED, and OPTION_MISSING to why the part is
# left out.
function(zidaza_optional option what)
  set(${option} AUTO CACHE STRING "${what}: AUTO (when what it needs is found), ON (required), OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  set(missing "")
  while(ARGN)
    list(POP_FRONT ARGN condition needed)
    separate_arguments(condition)
    if(NOT (${condition}))
      list(APPEND missing "${needed}")
    endif()
  endwhile()
  list(JOIN missing ", " missing)
  string(TOUPPER "${${option}}" mode)
  if(NOT ${option})
    set(missing "${option} is OFF")
  elseif(missing AND NOT mode STREQUAL "AUTO")
    message(FATAL_ERROR "${option} is ON, but these are missing: ${missing}")
  elseif(missing)
    message(STATUS "${what} left out; missing: ${missing}")
    set(missing "missing: ${missing}")
  endif()
  set(${option}_MISSING "${missing}" PARENT_SCOPE)
  string(COMPARE EQUAL "${missing}" "" enabled)
  set(${option}_ENABLED ${enabled} PARENT_SCOPE)
endfunction()

# Sets OUT to whether node (ZIDAZA_NODE) finds the node package PACKAGE
# along ZIDAZA_NODE_PATH.
function(zidaza_node_package_found package out)
  set(status 1)
  if(ZIDAZA_NODE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "NODE_PATH=${ZIDAZA_NODE_PATH}" ${ZIDAZA_NODE} -e
                            "require.resolve('${package}')" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  endif()
  string(COMPARE EQUAL "${status}" 0 found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
