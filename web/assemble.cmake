# Puts the page together: the style, the scripts and the worker (the compiled quarn with its
# WebAssembly) inlined into page.html, so that quarn.html needs no other file. Fails when the
# result is larger than MAX_BYTES or when an inlined script would end its element early.
file(READ ${SOURCE_DIR}/page.html html)
file(READ ${SOURCE_DIR}/page.css style)
file(READ ${SOURCE_DIR}/zip.js zip)
file(READ ${SOURCE_DIR}/page.js script)
file(READ ${GLUE} glue)
file(READ ${SOURCE_DIR}/worker.js worker)

set(worker "${glue}\n${zip}\n${worker}")
foreach(part worker script)
  string(TOLOWER "${${part}}" lowered)
  foreach(marker "</script" "<!--")
    string(FIND "${lowered}" "${marker}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "the ${part} holds '${marker}', which would break the page")
    endif()
  endforeach()
endforeach()

string(REPLACE "@QUARN_VERSION@" "${VERSION}" html "${html}")
string(REPLACE "@QUARN_STYLE@" "${style}" html "${html}")
string(REPLACE "@QUARN_SCRIPT@" "${script}" html "${html}")
string(REPLACE "@QUARN_WORKER@" "${worker}" html "${html}")
file(WRITE ${OUTPUT} "${html}")

file(SIZE ${OUTPUT} size)
if(size GREATER MAX_BYTES)
  message(FATAL_ERROR "quarn.html is ${size} bytes, more than the ${MAX_BYTES} allowed")
endif()
message(STATUS "quarn.html: ${size} bytes")
