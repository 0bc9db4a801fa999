# Puts the page's script into its shell: the modules given, in the order
# given, joined into one script element where the shell marks its place.
# The joined script is also written on its own, for the check of what it
# holds. Run with -DSHELL= -DMODULES="a.js;b.js" -DSCRIPT= -DOUT=.
file(READ "${SHELL}" shell)
set(script "'use strict';\n(function () {\n")
foreach(module IN LISTS MODULES)
  file(READ "${module}" text)
  string(APPEND script "${text}\n")
endforeach()
string(APPEND script "})();\n")
# The script stands inside a script element: it must not end the element
# early, nor open a comment the HTML parser would follow.
string(TOLOWER "${script}" lower)
foreach(unsafe "</script" "<!--" "<script")
  string(FIND "${lower}" "${unsafe}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the page's script holds \"${unsafe}\", which cannot stand inside the page")
  endif()
endforeach()
set(marker "<!-- The page's script: the modules of src/web/page, put here by the build. -->")
string(FIND "${shell}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the place of the page's script is not marked in ${SHELL}")
endif()
string(REPLACE "${marker}" "<script>\n${script}</script>" shell "${shell}")
file(WRITE "${SCRIPT}" "${script}")
file(WRITE "${OUT}" "${shell}")
