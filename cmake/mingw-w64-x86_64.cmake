# Cross-compiles the program for 64-bit Windows with MinGW-w64 (the POSIX
# thread model of Debian's g++-mingw-w64-x86-64-posix). The result is one
# self-contained zidaza.exe: the C and C++ runtimes and winpthread are linked
# in statically, so it needs no DLL beside the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZIDAZA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZIDAZA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZIDAZA_MINGW_PREFIX}-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${ZIDAZA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
