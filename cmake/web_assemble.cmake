# Puts tallyvane.html together (cmake -P, from cmake/web_page.cmake): the
# page with the worker's script (the program, then worker.js) and the
# template's bytes in hexadecimal, and the version, written into its
# placeholders.
# Its own policies: in a script, "@NAME@" would otherwise be a variable.
cmake_minimum_required(VERSION 3.25)
foreach(variable PAGE WORKER PROGRAM TEMPLATE VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "web_assemble.cmake needs -D${variable}=...")
  endif()
endforeach()

file(READ ${PAGE} page)
file(READ ${PROGRAM} program)
file(READ ${WORKER} worker)
file(READ ${TEMPLATE} template HEX)

# The worker's script stands inside a <script type="text/plain"> element,
# which ends at the first "</script" and is upset by "<!--": neither may
# appear in it. Inside JavaScript's strings and regular expressions "<\/"
# and "<\!" mean the same characters.
set(script "${program}\n${worker}")
string(REPLACE "</script" "<\\/script" script "${script}")
string(REPLACE "</SCRIPT" "<\\/SCRIPT" script "${script}")
string(REPLACE "<!--" "<\\!--" script "${script}")

foreach(placeholder @WORKER_SCRIPT@ @TEMPLATE_HEX@ @VERSION@)
  string(FIND "${page}" "${placeholder}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${PAGE} lacks ${placeholder}")
  endif()
endforeach()
string(REPLACE "@TEMPLATE_HEX@" "${template}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
# Last, so that nothing in the program's text is taken for a placeholder.
string(REPLACE "@WORKER_SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
