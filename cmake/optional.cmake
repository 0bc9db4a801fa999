# zidaza_optional(OPTION WHAT [CONDITION NEEDED]...): the cache variable
# OPTION chooses an optional part: AUTO (the default) builds it when every
# CONDITION holds and names what is NEEDED in a configure message when one
# does not, ON makes a missing one a configure error, OFF leaves the part
# out. A CONDITION is the words of an if(), e.g. "NOT WIN32". Sets
# OPTION_ENABLED, and OPTION_MISSING to why the part is left out.
function(zidaza_optional option what)
  set(${option} AUTO CACHE STRING "${what}: AUTO (when what it needs is found), ON (required), OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${option}}" mode)
  if(NOT mode MATCHES "^(AUTO|ON|OFF)$") # a plain boolean, given the old way
    set(mode OFF)
    if(${option})
      set(mode ON)
    endif()
  endif()
  set(missing "")
  while(ARGN AND NOT mode STREQUAL "OFF")
    list(POP_FRONT ARGN condition needed)
    separate_arguments(condition)
    if(NOT (${condition}))
      list(APPEND missing "${needed}")
    endif()
  endwhile()
  list(JOIN missing ", " missing)
  if(mode STREQUAL "OFF")
    set(missing "${option} is OFF")
  elseif(missing AND mode STREQUAL "ON")
    message(FATAL_ERROR "${option} is ON, but these are missing: ${missing}")
  elseif(missing)
    message(STATUS "${what} left out; missing: ${missing}")
    set(missing "missing: ${missing}")
  endif()
  set(${option}_MISSING "${missing}" PARENT_SCOPE)
  if(missing)
    set(${option}_ENABLED OFF PARENT_SCOPE)
  else()
    set(${option}_ENABLED ON PARENT_SCOPE)
  endif()
endfunction()

# Sets OUT to whether node (ZIDAZA_NODE) finds the node package PACKAGE
# along ZIDAZA_NODE_PATH.
function(zidaza_node_package_found package out)
  set(${out} OFF PARENT_SCOPE)
  if(ZIDAZA_NODE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "NODE_PATH=${ZIDAZA_NODE_PATH}" ${ZIDAZA_NODE} -e
                            "require.resolve('${package}')" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      set(${out} ON PARENT_SCOPE)
    endif()
  endif()
endfunction()
