# Packs the Runtime component of build tree BUILD_DIR, stripped, into ARCHIVE (.zip or
# .tar.gz), in one folder named as the archive. The same files give the same bytes: members
# sorted by name, every time stamp SOURCE_DATE_EPOCH (else EPOCH), no owner, no extra fields.
cmake_minimum_required(VERSION 3.25)

string(REGEX MATCH "([^/]+)\\.(zip|tar\\.gz)$" name ${ARCHIVE})
set(folder ${CMAKE_MATCH_1})
set(format ${CMAKE_MATCH_2})
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  set(epoch ${EPOCH})
endif()

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(stage ${BUILD_DIR}/archive-stage)
file(REMOVE_RECURSE ${stage} ${ARCHIVE})
# strip stamps a Windows program's header with the time it runs, or with SOURCE_DATE_EPOCH.
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
  ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}/${folder} --component Runtime --strip)
file(GLOB_RECURSE members LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
list(SORT members)
run(touch -h -d @${epoch} ${members} WORKING_DIRECTORY ${stage})

if(format STREQUAL "zip")
  # A ZIP stores local time: in UTC it is the same everywhere. -X leaves out owners and the
  # other extra fields, -D the folders' own entries.
  list(JOIN members "\n" list)
  file(WRITE ${stage}.list "${list}\n")
  run(${CMAKE_COMMAND} -E env TZ=UTC zip -X -D -9 -q ${ARCHIVE} -@
    WORKING_DIRECTORY ${stage} INPUT_FILE ${stage}.list)
else()
  execute_process(
    COMMAND tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
            --mode=u+rwX,go=rX --mtime=@${epoch} -cf - ${folder}
    COMMAND gzip -9n
    WORKING_DIRECTORY ${stage} OUTPUT_FILE ${ARCHIVE} COMMAND_ERROR_IS_FATAL ANY)
endif()
