# Hardening of the programs with the flags Debian builds its packages with: stack protector,
# fortified C library calls, read-only relocations with immediate binding, position
# independent executables, stack clash protection and, on x86-64, control-flow protection.
# dpkg-buildflags gives them where it exists, so that the programs follow the distribution's
# policy; elsewhere the same flags are set by hand. Optimisation, debug information and path
# mapping stay the build type's and this project's.
if(NOT QUARN_HARDENING OR WIN32)
  return()
endif()

find_program(QUARN_DPKG_BUILDFLAGS dpkg-buildflags)
if(QUARN_DPKG_BUILDFLAGS)
  set(quarn_hardening_compile "")
  set(quarn_hardening_link "")
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${QUARN_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|-prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND quarn_hardening_link ${flags})
    else()
      list(APPEND quarn_hardening_compile ${flags})
    endif()
  endforeach()
else()
  set(quarn_hardening_compile -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat
    -Werror=format-security)
  set(quarn_hardening_link -Wl,-z,relro -Wl,-z,now)
endif()
# Debian's defaults since dpkg 1.22, added where an older dpkg-buildflags lacks them.
set(quarn_newer_defaults -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  list(APPEND quarn_newer_defaults -fcf-protection)
endif()
foreach(flag IN LISTS quarn_newer_defaults)
  if(NOT flag IN_LIST quarn_hardening_compile)
    list(APPEND quarn_hardening_compile ${flag})
  endif()
endforeach()
add_compile_options(${quarn_hardening_compile})
add_link_options(${quarn_hardening_link})

# Position independent executables, so that the programs load at a random address. A
# statically linked program is linked as one with -static-pie (see QuarnInstall.cmake), which
# CMake's own PIE flag at link time would undo.
if(QUARN_STATIC)
  add_compile_options(-fPIE)
else()
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
