# Installs the build tree into a scratch prefix, checks that the files are where a Debian user
# expects them, then builds and runs a small program that finds quarn with find_package.
#
# Variables: SOURCE_DIR and BUILD_DIR (the trees), WORK_DIR (scratch, emptied first), CONSUMER_DIR,
# SAMPLE (a directory file), EXPECTED (the consumer's output on it), PROGRAMS (the installed
# programs), the build's install directories BINDIR, LIBDIR, INCLUDEDIR, DATAROOTDIR, MANDIR,
# DOCDIR, and GENERATOR, CXX_COMPILER and CXX_FLAGS for the consumer.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(expected_files
  ${INCLUDEDIR}/quarn/mem_bin_file.h
  ${INCLUDEDIR}/quarn/output.h
  ${INCLUDEDIR}/quarn/text.h
  ${LIBDIR}/libquarn_core.a
  ${LIBDIR}/cmake/quarn/quarnConfig.cmake
  ${LIBDIR}/cmake/quarn/quarnConfigVersion.cmake
  ${LIBDIR}/cmake/quarn/quarnTargets.cmake
  ${DATAROOTDIR}/bash-completion/completions/quarn
  ${DOCDIR}/README.md
  ${DOCDIR}/copyright
  ${DOCDIR}/changelog.Debian.gz
  ${DATAROOTDIR}/doc/quarn-dev/copyright
  ${MANDIR}/ja/man1/quarn.1.gz
)
foreach(program IN LISTS PROGRAMS)
  list(APPEND expected_files ${BINDIR}/${program}
    ${MANDIR}/man1/${program}.1.gz)
endforeach()
foreach(file IN LISTS expected_files)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The installed package configuration must not point back into the source or build tree.
file(GLOB_RECURSE config_files ${prefix}/${LIBDIR}/cmake/quarn/*.cmake)
foreach(file IN LISTS config_files)
  file(READ ${file} text)
  foreach(tree IN ITEMS ${SOURCE_DIR} ${BUILD_DIR})
    string(FIND "${text}" "${tree}" reference)
    if(NOT reference EQUAL -1)
      message(FATAL_ERROR "${file} names ${tree}")
    endif()
  endforeach()
endforeach()

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
execute_process(COMMAND ${WORK_DIR}/build/consumer ${SAMPLE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${EXPECTED} expected HEX)
string(HEX "${out}" actual)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT actual STREQUAL expected)
  message(FATAL_ERROR "consumer: status ${status}, stderr '${err}', stdout (hex) ${actual}, "
    "expected ${expected}")
endif()
