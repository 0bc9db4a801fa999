# Puts the seed finder and the page's script into the page's shell, where
# the shell marks their places: the panel of seed_finder.html with the
# finder's worker script inside it as text, and after it the worker built
# without vector instructions, for browsers that lack them; then the
# modules given, in the order given, joined into one script element. The
# joined script is also written on its own, for the check of what it holds.
# Run with -DSHELL= -DFRAGMENT= -DENGINE= -DENGINE_PLAIN=
# -DMODULES="a.js;b.js" -DSCRIPT= -DOUT=.
file(READ "${SHELL}" shell)
file(READ "${FRAGMENT}" fragment)
file(READ "${ENGINE}" engine)
file(READ "${ENGINE_PLAIN}" engine_plain)
set(script "'use strict';\n(function () {\n")
foreach(module IN LISTS MODULES)
  file(READ "${module}" text)
  string(APPEND script "${text}\n")
endforeach()
string(APPEND script "})();\n")
# The scripts stand inside script elements: they must not end the element
# early, nor open a comment the HTML parser would follow.
foreach(name engine engine_plain script)
  string(TOLOWER "${${name}}" lower)
  foreach(unsafe "</script" "<!--" "<script")
    string(FIND "${lower}" "${unsafe}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the page's ${name} holds \"${unsafe}\", which cannot stand inside the page")
    endif()
  endforeach()
endforeach()
# Puts TEXT where MARKER stands in the variable INTO, which must hold it.
function(put into marker text)
  string(FIND "${${into}}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the place of ${marker} is not marked in the page's ${into}")
  endif()
  string(REPLACE "${marker}" "${text}" replaced "${${into}}")
  set(${into} "${replaced}" PARENT_SCOPE)
endfunction()
put(fragment "/*zidaza-finder-engine*/" "${engine}")
string(APPEND fragment "<script type=\"text/plain\" id=\"finder-engine-plain\">${engine_plain}</script>\n")
put(shell "<!-- The seed finder: seed_finder.html, put here by the build. -->" "${fragment}")
put(shell "<!-- The page's script: the modules of src/web/page, put here by the build. -->"
    "<script>\n${script}</script>")
file(WRITE "${SCRIPT}" "${script}")
file(WRITE "${OUT}" "${shell}")
