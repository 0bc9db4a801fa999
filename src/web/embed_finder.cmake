# Puts the seed finder into the page's shell: the panel of seed_finder.html
# where the shell marks its place, with the finder's worker script inside it
# as text. Run with -DSHELL= -DFRAGMENT= -DENGINE= -DOUT=.
file(READ "${SHELL}" shell)
file(READ "${FRAGMENT}" fragment)
file(READ "${ENGINE}" engine)
# The worker's script stands inside a script element as text: it must not
# end the element early, nor open a comment the HTML parser would follow.
string(TOLOWER "${engine}" lower)
foreach(unsafe "</script" "<!--" "<script")
  string(FIND "${lower}" "${unsafe}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${ENGINE} holds \"${unsafe}\", which cannot stand inside the page")
  endif()
endforeach()
set(engine_marker "/*zidaza-finder-engine*/")
set(shell_marker "<!-- The seed finder: seed_finder.html, put here by the build. -->")
string(FIND "${fragment}" "${engine_marker}" at)
string(FIND "${shell}" "${shell_marker}" shell_at)
if(at EQUAL -1 OR shell_at EQUAL -1)
  message(FATAL_ERROR "the seed finder's place is not marked in ${FRAGMENT} or ${SHELL}")
endif()
string(REPLACE "${engine_marker}" "${engine}" fragment "${fragment}")
string(REPLACE "${shell_marker}" "${fragment}" shell "${shell}")
file(WRITE "${OUT}" "${shell}")
