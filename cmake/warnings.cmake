# Every target of the project links zidaza_warnings to get the same warnings.
add_library(zidaza_warnings INTERFACE)
if(MSVC)
  target_compile_options(zidaza_warnings INTERFACE /W4)
else()
  target_compile_options(zidaza_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
endif()
if(ZIDAZA_WARNINGS_AS_ERRORS)
  if(MSVC)
    target_compile_options(zidaza_warnings INTERFACE /WX)
  else()
    target_compile_options(zidaza_warnings INTERFACE -Werror)
  endif()
endif()
