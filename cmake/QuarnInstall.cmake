# Installing the programs: each program directory calls quarn_add_program for its executable.
include(GNUInstallDirs)
include(cmake/QuarnReleaseNotes.cmake)

# On Windows the programs lie at the top of their folder, beside the README and the license.
if(WIN32)
  set(QUARN_PROGRAM_DIR .)
else()
  set(QUARN_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
endif()

# Builds `name` from `sources` linked with `libraries`, installs it with its manual page
# docs/man/<name>.1.in (and docs/man/ja/<name>.1.in, where there is one) and records it in the global property QUARN_PROGRAMS, which the
# end-to-end tests use to know which executables are the shipped programs.
function(quarn_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  if(QUARN_STATIC AND QUARN_HARDENING AND NOT WIN32)
    # A static program that still loads at a random address.
    target_link_options(${name} PRIVATE -static-pie)
  elseif(QUARN_STATIC)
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
  install(TARGETS ${name} RUNTIME DESTINATION ${QUARN_PROGRAM_DIR} COMPONENT Runtime)
  # The manual page gets the project's version in its header, and is installed compressed.
  set(page ${PROJECT_SOURCE_DIR}/docs/man/${name}.1.in)
  if(EXISTS ${page} AND NOT WIN32)
    set(built ${PROJECT_BINARY_DIR}/man/${name}.1)
    configure_file(${page} ${built} @ONLY)
    quarn_gzip(${built})
    install(FILES ${built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
  endif()
  # Its Japanese translation, docs/man/ja/<name>.1.in, goes beside it, where man finds it for a
  # Japanese locale. Japanese puts no space between words, and groff 1.22 breaks a filled line
  # only at a space: a zero-width break point after each 、 and 。 and before each 「 lets a
  # line end there. Not in the NAME section, which whatis shows as it stands.
  set(page ${PROJECT_SOURCE_DIR}/docs/man/ja/${name}.1.in)
  if(EXISTS ${page} AND NOT WIN32)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
    file(READ ${page} text)
    string(FIND "${text}" "\n.SH " name_at)
    math(EXPR after_name "${name_at} + 1")
    string(SUBSTRING "${text}" ${after_name} -1 rest)
    string(FIND "${rest}" "\n.SH " synopsis_at)
    math(EXPR synopsis_at "${after_name} + ${synopsis_at}")
    string(SUBSTRING "${text}" 0 ${synopsis_at} head)
    string(SUBSTRING "${text}" ${synopsis_at} -1 body)
    string(REPLACE "、" "、\\:" body "${body}")
    string(REPLACE "。" "。\\:" body "${body}")
    string(REPLACE "「" "\\:「" body "${body}")
    set(built ${PROJECT_BINARY_DIR}/man/ja/${name}.1)
    file(CONFIGURE OUTPUT ${built} CONTENT "${head}${body}" @ONLY)
    quarn_gzip(${built})
    install(FILES ${built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1 COMPONENT Runtime)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUARN_PROGRAMS ${name})
endfunction()
