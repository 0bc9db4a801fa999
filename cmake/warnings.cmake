# Every target of the project links zidaza_warnings to get the same warnings.
option(ZIDAZA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(as_errors $<BOOL:${ZIDAZA_WARNINGS_AS_ERRORS}>)
add_library(zidaza_warnings INTERFACE)
if(MSVC)
  target_compile_options(zidaza_warnings INTERFACE /W4 $<${as_errors}:/WX>)
else()
  target_compile_options(zidaza_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough $<${as_errors}:-Werror>)
endif()
