# Runs one example script through the host, as the README shows, and compares what it prints with the
# expected lines. Called by CTest: cmake -DHOST=... -DSCRIPT=examples/x.lua -DEXPECTED=... -P this file.
execute_process(
  COMMAND ${HOST} run orvo://install/packages/orvo-apps-orvo ${SCRIPT}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 30)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} exited with ${status}:\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${SCRIPT} wrote to the error output:\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "${SCRIPT} printed:\n${out}\nexpected:\n${expected}")
endif()
