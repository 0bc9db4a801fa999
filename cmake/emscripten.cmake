# Builds the page for WebAssembly with em++: emscripten's own CMake toolchain,
# found beside the em++ on the PATH (Debian's package and emsdk alike keep it
# in cmake/Modules/Platform under the directory that holds em++.py).
find_program(ZIDAZA_EMXX em++ REQUIRED)
file(REAL_PATH "${ZIDAZA_EMXX}" emxx)
get_filename_component(emscripten_root "${emxx}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
