# Writes a starter game with `latchkey new`, checks it, and plays its own
# walkthrough.txt (the one solve found) on one platform kind, framed by this
# folder's prelude and ending for that kind (as tests/demo does for the demo).
# -DLATCHKEY= -DROOMS= -DKIND=desktop|android|web -DDIR=tests/starter -DWORK=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/save)
# The folder's name is the game's id, which the web prelude's addresses use.
set(game ${WORK}/starter)
execute_process(COMMAND ${LATCHKEY} new ${game} --rooms ${ROOMS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "latchkey new failed (exit ${rc})\n${out}${err}")
endif()
# Its walkthrough is the one the search found, not the written fallback.
file(STRINGS ${game}/walkthrough.txt solved REGEX "found by latchkey solve")
if(NOT solved OR NOT err STREQUAL "")
  message(FATAL_ERROR "the starter's walkthrough is not the one latchkey solve finds\n${err}")
endif()
execute_process(COMMAND ${LATCHKEY} check ${game} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "latchkey check found faults in the starter (exit ${rc})\n${out}${err}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../framed_walkthrough.cmake)
lk_framed_walkthrough(${DIR} ${KIND} ${game}/walkthrough.txt ${WORK})
execute_process(COMMAND ${LATCHKEY} autoplay ${game} ${WORK}/walkthrough-${KIND}.txt --as ${KIND} --save-dir ${WORK}/save
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the starter's walkthrough on ${KIND} failed (exit ${rc})\n${out}${err}")
endif()
# A clean game: nothing it logs is a warning or an error.
if(out MATCHES "(^|\n)(warning|error): [^\n]*")
  message(FATAL_ERROR "the starter logged on ${KIND}: ${CMAKE_MATCH_0}")
endif()
