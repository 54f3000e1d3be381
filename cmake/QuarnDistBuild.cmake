# Builds a release of version VERSION from SOURCE_DIR into OUTPUT_DIR: the page, the Debian
# packages, the tarball of the static programs, the Windows ZIP and the source tarball of the
# commit checked out, then SHA256SUMS over them. Every build's time stamps are
# SOURCE_DATE_EPOCH, by default the time of the last commit, so that the files are the same
# bytes whenever and wherever they are built.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND ${GIT} log -1 --format=%ct WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
execute_process(COMMAND ${GIT} status --porcelain --untracked-files=no
  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE changes)
if(NOT changes STREQUAL "")
  message(WARNING "The tree has uncommitted changes: the source tarball is of the last commit "
    "and does not hold them.")
endif()

# The page first: the packages carry it.
foreach(preset IN ITEMS web deb static windows)
  message(STATUS "dist: the ${preset} preset")
  run(${CMAKE_COMMAND} --workflow --preset ${preset} --fresh)
endforeach()

file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(build ${SOURCE_DIR}/build)
file(GLOB files
  ${build}/web/web/quarn.html
  ${build}/pkg-deb/quarn_${VERSION}-*.deb
  ${build}/pkg-deb/quarn-dev_${VERSION}-*.deb
  ${build}/pkg-static/quarn-${VERSION}-linux-*.tar.gz
  ${build}/win-release/quarn-${VERSION}-win64.zip)
list(LENGTH files count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "dist: the presets left ${count} files, not 5: ${files}")
endif()
file(COPY ${files} DESTINATION ${OUTPUT_DIR})

set(source quarn-${VERSION})
execute_process(
  COMMAND ${GIT} archive --format=tar --prefix=${source}/ HEAD
  COMMAND gzip -9n
  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_FILE ${OUTPUT_DIR}/${source}.tar.gz
  COMMAND_ERROR_IS_FATAL ANY)

# In the format of sha256sum, which checks it with -c.
file(GLOB names RELATIVE ${OUTPUT_DIR} ${OUTPUT_DIR}/*)
list(SORT names)
set(sums "")
foreach(name IN LISTS names)
  file(SHA256 ${OUTPUT_DIR}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT_DIR}/SHA256SUMS "${sums}")
message(STATUS "dist: ${OUTPUT_DIR}\n${sums}")
