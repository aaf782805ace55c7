# Runs `latchkey shot` with a script and expects a PNG file out of it.
file(REMOVE ${OUT})
execute_process(COMMAND ${LATCHKEY} shot ${SCENE} --script ${SCRIPT} ${OUT} --screen 400 240
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "latchkey shot failed (${rc}): ${err}")
endif()
file(READ ${OUT} head LIMIT 8 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${OUT} is not a PNG file")
endif()
