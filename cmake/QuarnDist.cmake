# The target dist: every file of a release in QUARN_DIST_DIR, each built by its own preset
# (QuarnDistBuild.cmake), with their SHA256SUMS.
set(QUARN_DIST_DIR ${PROJECT_SOURCE_DIR}/build/dist CACHE PATH "Where the dist target puts a release")
find_program(QUARN_GIT git REQUIRED)
add_custom_target(dist ALL
  # The presets' builds run their own make, not as jobs of this one.
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
          ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${QUARN_DIST_DIR}
          -DVERSION=${PROJECT_VERSION} -DGIT=${QUARN_GIT}
          -P ${PROJECT_SOURCE_DIR}/cmake/QuarnDistBuild.cmake
  USES_TERMINAL
  VERBATIM
)
