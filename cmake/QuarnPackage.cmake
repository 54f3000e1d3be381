# The installed development files (core library, headers, CMake package configuration), the
# documentation, and the Debian package made from all of it by CPack.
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
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
install(FILES completion/quarn.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME quarn COMPONENT Runtime
)

# Two Debian packages, as Debian splits a program from its development files: quarn (the
# programs, manual pages, completion, documentation) and quarn-dev (library, headers, CMake
# configuration).
set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VENDOR quarn)
set(CPACK_PACKAGE_CONTACT "quarn developers <quarn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Command-line programs that print the data files of a QDM word processor (document directory, business cards, address book) as Shift-JIS comma-separated text, and export them as CSV, JSON or vCard.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "The core library of quarn for C++ programs: loading QDM files, walking their records and rendering their text; use it with find_package(quarn) and the target quarn::core.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quarn)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME quarn-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "g++ (>= 4:12)")
include(CPack)
