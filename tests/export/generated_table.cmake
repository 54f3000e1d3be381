# Fails when the committed CP932 table is not what its generator writes.
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/cp932/gen_cp932_table.py
  OUTPUT_VARIABLE generated RESULT_VARIABLE status)
file(READ ${SOURCE_DIR}/export/read/cp932_table.cpp committed)
if(NOT status EQUAL 0 OR NOT generated STREQUAL committed)
  message(FATAL_ERROR "export/read/cp932_table.cpp differs from the output of tools/cp932/gen_cp932_table.py")
endif()
