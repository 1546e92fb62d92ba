# Runs PROGRAM (under NODE when given) and compares its standard output with the file GOLDEN.
execute_process(COMMAND ${NODE} ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "runner failed (${rc})")
endif()
file(READ ${GOLDEN} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "output differs from ${GOLDEN}:\n${out}")
endif()
