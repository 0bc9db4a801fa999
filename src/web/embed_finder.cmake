# Puts the seed finder into the page's shell: the panel of seed_finder.html
# where the shell marks its place, with the finder's worker script inside it
# as text, and after it the worker built without vector instructions, for
# browsers that lack them. Run with -DSHELL= -DFRAGMENT= -DENGINE=
# -DENGINE_PLAIN= -DOUT=.
file(READ "${SHELL}" shell)
file(READ "${FRAGMENT}" fragment)
file(READ "${ENGINE}" engine)
file(READ "${ENGINE_PLAIN}" engine_plain)
# The workers' scripts stand inside script elements as text: they must not
# end the element early, nor open a comment the HTML parser would follow.
foreach(script ENGINE ENGINE_PLAIN)
  file(READ "${${script}}" text)
  string(TOLOWER "${text}" lower)
  foreach(unsafe "</script" "<!--" "<script")
    string(FIND "${lower}" "${unsafe}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${${script}} holds \"${unsafe}\", which cannot stand inside the page")
    endif()
  endforeach()
endforeach()
set(engine_marker "/*zidaza-finder-engine*/")
set(shell_marker "<!-- The seed finder: seed_finder.html, put here by the build. -->")
string(FIND "${fragment}" "${engine_marker}" at)
string(FIND "${shell}" "${shell_marker}" shell_at)
if(at EQUAL -1 OR shell_at EQUAL -1)
  message(FATAL_ERROR "the seed finder's place is not marked in ${FRAGMENT} or ${SHELL}")
endif()
string(REPLACE "${engine_marker}" "${engine}" fragment "${fragment}")
string(APPEND fragment "<script type=\"text/plain\" id=\"finder-engine-plain\">${engine_plain}</script>\n")
string(REPLACE "${shell_marker}" "${fragment}" shell "${shell}")
file(WRITE "${OUT}" "${shell}")
