# Installing the programs: each program directory calls quarn_add_program for its executable.
include(GNUInstallDirs)

# Builds `name` from `sources` linked with `libraries`, installs it with its manual page
# docs/man/<name>.1 and records it in the global property QUARN_PROGRAMS, which the
# end-to-end tests use to know which executables are the shipped programs.
function(quarn_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  if(QUARN_STATIC)
    target_link_options(${name} PRIVATE -static)
  elseif(NOT WIN32 AND NOT QUARN_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Most files are small, so start-up counts: the C++ runtime linked in saves the dynamic
    # loader its relocations, while the C library stays shared.
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(WIN32)
    # The device's own programs were named in capitals, extension included.
    set_target_properties(${name} PROPERTIES SUFFIX .EXE)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  set(page ${PROJECT_SOURCE_DIR}/docs/man/${name}.1)
  if(EXISTS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUARN_PROGRAMS ${name})
endfunction()
