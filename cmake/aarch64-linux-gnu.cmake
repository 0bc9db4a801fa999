# Cross-compiles for 64-bit ARM Linux (aarch64) with Debian's
# g++-aarch64-linux-gnu. With ZIDAZA_STATIC=ON (the aarch64 preset) the
# programs need nothing of the target system, so qemu-aarch64 runs them on
# x86-64 without the target's libraries; the emulator below is what CMake
# uses to run a target program on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZIDAZA_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZIDAZA_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${ZIDAZA_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ZIDAZA_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${ZIDAZA_CROSS_PREFIX})
