# Runs `latchkey check` on a broken scene: it must fail with exit code 1 and
# list exactly the expected findings (paths shown relative to the scene).
execute_process(COMMAND ${LATCHKEY} check ${SCENE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "expected exit code 1, got ${rc}\n${out}${err}")
endif()
string(REPLACE "${SCENE}/" "" out "${out}")
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "findings differ.\n--- expected\n${expected}--- found\n${out}")
endif()
