# ZIDAZA_STATIC=ON links the programs zidaza, zidaza-spoiler and
# zidaza-census (where it is built) statically,
# so that each runs as one self-contained file with no loader work at
# start-up and no library to install beside it. Only where the toolchain
# supports it: GNU and Clang toolchains on Linux and MinGW; macOS has no
# static C library.
option(ZIDAZA_STATIC "Link the zidaza, zidaza-spoiler and zidaza-census executables statically where the platform allows" OFF)
if(ZIDAZA_STATIC)
  if(APPLE OR MSVC OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(STATUS "ZIDAZA_STATIC: static linking is not used on this platform")
  else()
    target_link_options(zidaza PRIVATE -static)
    target_link_options(zidaza-spoiler PRIVATE -static)
    if(TARGET zidaza-census)
      target_link_options(zidaza-census PRIVATE -static)
    endif()
  endif()
endif()
