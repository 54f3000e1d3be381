# Configures the project in `PARENT_DIR`, which includes quarn (QUARN_DIR) with add_subdirectory
# after setting up CPack, and checks that the package it would make is still its own.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PARENT_DIR} -B ${WORK_DIR} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DQUARN_DIR=${QUARN_DIR} -DQUARN_BUILD_TOOLS=OFF
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the parent project failed:\n${out}")
endif()
include(${WORK_DIR}/CPackConfig.cmake)
if(NOT CPACK_PACKAGE_NAME STREQUAL "parent" OR NOT CPACK_PACKAGE_VERSION STREQUAL "3.1.4"
   OR NOT CPACK_GENERATOR STREQUAL "TGZ")
  message(FATAL_ERROR "the parent's CPack settings were replaced: package "
    "'${CPACK_PACKAGE_NAME}' version '${CPACK_PACKAGE_VERSION}', generator '${CPACK_GENERATOR}'")
endif()
