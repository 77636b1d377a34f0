# The browser page, included from CMakeLists.txt in an Emscripten build
# (emcmake cmake -S . -B build/web). It makes one self-contained file,
# tallyvane.html: the page, its worker, the program and the shipped template,
# with nothing to fetch from anywhere.
#
# The program runs in a Web Worker made from the page's own text (a page
# opened from file:// may not start a worker from a file), so it is built
# for a worker only, as one script with the WebAssembly inside. The run is
# synchronous; Asyncify lets it give the worker's event loop a turn while it
# polls the keyboard. Files are named buffers in memory, not Emscripten's
# file system.
set_target_properties(tallyvane PROPERTIES SUFFIX ".js")
# The run sleeps only in the keyboard's polls, which the record loop reaches
# through direct calls; the calls through the file and video tables never
# do, so Asyncify need not instrument every caller of a function pointer.
target_link_options(tallyvane PRIVATE
  -sASYNCIFY
  -sASYNCIFY_IGNORE_INDIRECT
  -sFILESYSTEM=0
  -sSINGLE_FILE
  -sMODULARIZE
  -sEXPORT_NAME=TallyvaneModule
  -sENVIRONMENT=worker
  -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString
  # web_entry.cpp's entry points: named here, or the linker drops them from
  # the core's library as nothing in the program calls them.
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tallyvane_make_file,_tallyvane_find_file,_tallyvane_file_chunk,_tallyvane_chunk_bytes,_tallyvane_file_size,_tallyvane_set_file_size,_tallyvane_key,_tallyvane_glyph
  -sALLOW_MEMORY_GROWTH
  -sMAXIMUM_MEMORY=4GB
  -sABORTING_MALLOC=0)
# Debian's emcc runs its JavaScript optimiser (from -O1 up) with a node that
# does not search Debian's own JavaScript modules.
set_target_properties(tallyvane PROPERTIES
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

set(TALLYVANE_PAGE_PARTS
  ${CMAKE_SOURCE_DIR}/src/platform/web/page.html
  ${CMAKE_SOURCE_DIR}/src/platform/web/worker.js
  ${CMAKE_SOURCE_DIR}/data/UL_BLANK.DBF
  ${CMAKE_SOURCE_DIR}/cmake/web_assemble.cmake)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/tallyvane.html
  COMMAND ${CMAKE_COMMAND}
    -DPAGE=${CMAKE_SOURCE_DIR}/src/platform/web/page.html
    -DWORKER=${CMAKE_SOURCE_DIR}/src/platform/web/worker.js
    -DPROGRAM=$<TARGET_FILE:tallyvane>
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/data/UL_BLANK.DBF
    -DVERSION=${PROJECT_VERSION}
    -DOUTPUT=${CMAKE_BINARY_DIR}/tallyvane.html
    -P ${CMAKE_SOURCE_DIR}/cmake/web_assemble.cmake
  DEPENDS tallyvane ${TALLYVANE_PAGE_PARTS}
  COMMENT "Assembling tallyvane.html"
  VERBATIM)
add_custom_target(tallyvane_page ALL DEPENDS ${CMAKE_BINARY_DIR}/tallyvane.html)
