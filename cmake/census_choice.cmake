# Settles ZIDAZA_CENSUS_ENABLED from ZIDAZA_BUILD_CENSUS (AUTO, ON or OFF), as
# the page is settled from ZIDAZA_WEB: AUTO builds zidaza-census when
# nlohmann-json is found and says so when it is not; ON makes a missing
# nlohmann-json a configure error.
string(TOUPPER "${ZIDAZA_BUILD_CENSUS}" census_mode)
# A plain boolean given the old way (-DZIDAZA_BUILD_CENSUS=TRUE, =0, ...).
if(NOT census_mode MATCHES "^(AUTO|ON|OFF)$")
  if(ZIDAZA_BUILD_CENSUS)
    set(census_mode ON)
  else()
    set(census_mode OFF)
  endif()
endif()

set(ZIDAZA_CENSUS_ENABLED OFF)
if(NOT census_mode STREQUAL "OFF")
  set(census_missing "")
  find_package(nlohmann_json 3 QUIET)
  if(NOT nlohmann_json_FOUND)
    set(census_missing "nlohmann-json (Debian package nlohmann-json3-dev)")
  endif()
  if(census_missing STREQUAL "")
    set(ZIDAZA_CENSUS_ENABLED ON)
  elseif(census_mode STREQUAL "ON")
    message(FATAL_ERROR "ZIDAZA_BUILD_CENSUS is ON, but this is missing: ${census_missing}")
  else()
    message(STATUS "zidaza-census and its tests left out; missing: ${census_missing}")
  endif()
endif()
unset(census_mode)
unset(census_missing)
