# autoplay --quiet prints only the log's warnings and errors, while the
# script's expectations still match every line of it.
# -DLATCHKEY= -DDATA=tests/data -DWORK=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/save)
set(sample ${DATA}/sample)

# The sample's script expects plain lines ("root awake", ...): they match, unprinted.
execute_process(COMMAND ${LATCHKEY} autoplay ${sample} ${sample}/walk.play --quiet
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "every expectation held")
  message(FATAL_ERROR "autoplay --quiet on the sample: exit ${rc}\n${out}${err}")
endif()
execute_process(COMMAND ${LATCHKEY} autoplay ${sample} ${sample}/walk.play RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "(^|\n)root awake\n")
  message(FATAL_ERROR "autoplay without --quiet left out the log: exit ${rc}\n${out}")
endif()

# A damaged save: its error and warning are printed, the game's progress lines not.
execute_process(COMMAND ${LATCHKEY} new ${WORK}/game OUTPUT_QUIET RESULT_VARIABLE rc)
file(WRITE ${WORK}/save/teshgame_july49.txt "not a save")
file(WRITE ${WORK}/script.txt "wait 0.2\nexpect log \"com.example.game\"\nexpect active Title\n")
execute_process(COMMAND ${LATCHKEY} autoplay ${WORK}/game ${WORK}/script.txt --quiet --save-dir ${WORK}/save
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^error: save file damaged: [^\n]*\nwarning: damaged save file kept as [^\n]*\n$")
  message(FATAL_ERROR "autoplay --quiet with a damaged save: exit ${rc}\n${out}${err}")
endif()
