# Sets `out` to the time of the commit that a source tarball was made of, which git archive
# writes into cmake/commit-time.txt; to "" in a git checkout, where the file keeps its
# placeholder.
function(quarn_archived_commit_time source_dir out)
  file(STRINGS ${source_dir}/cmake/commit-time.txt time LIMIT_COUNT 1)
  if(NOT time MATCHES "^[0-9]+$")
    set(time "")
  endif()
  set(${out} "${time}" PARENT_SCOPE)
endfunction()
