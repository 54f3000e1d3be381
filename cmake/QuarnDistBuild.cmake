# Builds a release of version VERSION from SOURCE_DIR into OUTPUT_DIR: the page, the Debian
# packages, the tarball of the static programs, the Windows ZIP and, from a git checkout, the
# source tarball of the commit checked out, then SHA256SUMS over them. Every build stamps its
# files with the time of the commit (cmake/QuarnPackage.cmake), so that they are the same bytes
# whenever and wherever they are built, from the checkout or from the source tarball.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/QuarnCommitTime.cmake)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A tree unpacked from a source tarball is built from it: that tarball is its source.
quarn_archived_commit_time(${SOURCE_DIR} archived)
if(archived STREQUAL "")
  execute_process(COMMAND ${GIT} status --porcelain --untracked-files=no
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT changes STREQUAL "")
    message(WARNING "The tree has uncommitted changes: the source tarball is of the last commit "
      "and does not hold them.")
  endif()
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

if(archived STREQUAL "")
  set(source quarn-${VERSION})
  execute_process(
    COMMAND ${GIT} archive --format=tar --prefix=${source}/ HEAD
    COMMAND gzip -9n
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_FILE ${OUTPUT_DIR}/${source}.tar.gz
    COMMAND_ERROR_IS_FATAL ANY)
else()
  message(STATUS "dist: built from a source tarball, which is not made again")
endif()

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
