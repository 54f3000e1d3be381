# The installed development files (core library, headers, CMake package configuration), the
# documentation and the page, and the downloads made of them: the Debian packages (by CPack),
# and the archives of the static programs, a ZIP on Windows.
include(CMakePackageConfigHelpers)

set(QUARN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quarn)

install(EXPORT quarnTargets NAMESPACE quarn:: DESTINATION ${QUARN_CMAKE_DIR}
  COMPONENT Development
)
configure_package_config_file(cmake/quarnConfig.cmake.in
  ${PROJECT_BINARY_DIR}/quarnConfig.cmake INSTALL_DESTINATION ${QUARN_CMAKE_DIR}
)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quarnConfigVersion.cmake
  COMPATIBILITY SameMinorVersion
)
install(FILES ${PROJECT_BINARY_DIR}/quarnConfig.cmake ${PROJECT_BINARY_DIR}/quarnConfigVersion.cmake
  DESTINATION ${QUARN_CMAKE_DIR} COMPONENT Development
)

set(QUARN_PACKAGE_MAINTAINER "quarn maintainers <maintainers@quarn.example.org>" CACHE STRING
  "Maintainer of the Debian packages, as \"Name <address>\"")
set(QUARN_DEBIAN_REVISION 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md LICENSE
  docs/README.windows.txt)
set(notes ${PROJECT_BINARY_DIR}/release-notes)
file(MAKE_DIRECTORY ${notes})
quarn_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${QUARN_DEBIAN_REVISION}
  "${QUARN_PACKAGE_MAINTAINER}" ${notes}/changelog.Debian)

if(WIN32)
  # A Windows user unpacks the programs beside a README written for people and the license,
  # in the forms Notepad shows: CRLF line ends, the README in UTF-8 with a byte order mark.
  quarn_windows_text(${PROJECT_SOURCE_DIR}/docs/README.windows.txt ${notes}/README.txt BOM)
  quarn_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${notes}/LICENSE.txt)
  install(FILES ${notes}/README.txt ${notes}/LICENSE.txt DESTINATION . COMPONENT Runtime)
else()
  quarn_gzip(${notes}/changelog.Debian)
  quarn_debian_copyright(${PROJECT_SOURCE_DIR}/LICENSE ${notes}/copyright)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
  install(FILES completion/quarn.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quarn
    COMPONENT Runtime
  )
  # Debian wants the copyright and the changelog in the documentation folder of each package.
  foreach(package IN ITEMS Runtime:quarn Development:quarn-dev)
    string(REPLACE ":" ";" package ${package})
    list(GET package 0 component)
    list(GET package 1 name)
    install(FILES ${notes}/copyright ${notes}/changelog.Debian.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component}
    )
  endforeach()
endif()

# The page goes with the programs: beside them on Windows, as share/quarn/quarn.html elsewhere.
set(QUARN_WEB_PAGE "" CACHE FILEPATH
  "The page quarn.html to install with the programs (the web preset builds it); empty for none")
if(QUARN_WEB_PAGE)
  if(NOT EXISTS ${QUARN_WEB_PAGE})
    message(FATAL_ERROR "There is no page ${QUARN_WEB_PAGE} to install with the programs: build "
      "it first with 'cmake --workflow --preset web' (the dist preset builds everything), or "
      "leave it out with -DQUARN_WEB_PAGE=")
  endif()
  if(WIN32)
    set(page_dir .)
  else()
    set(page_dir ${CMAKE_INSTALL_DATADIR}/quarn)
  endif()
  install(FILES ${QUARN_WEB_PAGE} DESTINATION ${page_dir} COMPONENT Runtime)
endif()

# The packages belong to the top-level project: a project that includes quarn keeps its own.
if(NOT QUARN_TOP_LEVEL)
  return()
endif()

# Reproducible packages: every time stamp in them is SOURCE_DATE_EPOCH where it is set, else
# the time of the commit built: the one that git archive wrote into cmake/commit-time.txt of a
# source tarball, or the last commit's in a git checkout; in any other copy of the tree, the
# date of the newest release in CHANGELOG.md.
set(QUARN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(QUARN_SOURCE_DATE_EPOCH STREQUAL "")
  include(cmake/QuarnCommitTime.cmake)
  quarn_archived_commit_time(${PROJECT_SOURCE_DIR} QUARN_SOURCE_DATE_EPOCH)
endif()
if(QUARN_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE QUARN_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT QUARN_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(QUARN_SOURCE_DATE_EPOCH ${QUARN_RELEASE_EPOCH})
  endif()
endif()

# The download of a static build: the Runtime component in one archive, a ZIP on Windows and
# a tarball elsewhere, named for the version and the system (QuarnArchive.cmake).
if(QUARN_STATIC)
  if(WIN32)
    set(archive quarn-${PROJECT_VERSION}-win64.zip)
  else()
    set(archive quarn-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}.tar.gz)
  endif()
  get_property(programs GLOBAL PROPERTY QUARN_PROGRAMS)
  add_custom_target(quarn_archive
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DARCHIVE=${PROJECT_BINARY_DIR}/${archive} -DEPOCH=${QUARN_SOURCE_DATE_EPOCH}
            -P ${PROJECT_SOURCE_DIR}/cmake/QuarnArchive.cmake
    COMMENT "Packing ${archive}"
    VERBATIM
  )
  add_dependencies(quarn_archive ${programs})
endif()
if(WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VENDOR quarn)
set(CPACK_PACKAGE_CONTACT "${QUARN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Two Debian packages, as Debian splits a program from its development files: quarn (the
# programs, manual pages, completion, documentation) and quarn-dev (library, headers, CMake
# configuration). The first line of each description is the package's synopsis.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION [=[print and export the data files of a QDM word processor
Command-line programs that read the data files of an old Japanese word
processor and organiser: BOSTRAN lists its document directory, TAVIK its
business cards and RUMEL its address book as Shift-JIS comma-separated text,
as the device's own programs did; quarn exports the same files as CSV, TSV,
JSON or vCard in UTF-8, and shows the structure of damaged files. The page
/usr/share/quarn/quarn.html does the same in a web browser.]=])
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION [=[C++ library for reading the data files of a QDM word processor
The core library of quarn, with its headers and a CMake package
configuration: loading QDM files, walking their records and rendering their
text. Use it with find_package(quarn) and the target quarn::core.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUARN_DEBIAN_REVISION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quarn)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME quarn-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "g++ (>= 4:12)")

configure_file(cmake/CPackProjectConfig.cmake.in ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake
  @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
