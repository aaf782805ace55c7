# check tells errors from warnings: warnings alone exit 0 (1 with --strict),
# an error exits 1; play refuses a scene with errors and plays one with
# warnings only. The scenes are the starter game, each changed a little.
# -DLATCHKEY= -DWORK=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})

# expected_rc: an exit code, or a regex of them.
function(run expected_rc pattern)
  execute_process(COMMAND ${LATCHKEY} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc MATCHES "^(${expected_rc})$" OR NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "latchkey ${ARGN}: exit ${rc}, expected ${expected_rc} and /${pattern}/\n${out}${err}")
  endif()
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

# Two sounds missing from the table: one warning naming both.
execute_process(COMMAND ${LATCHKEY} new ${WORK}/sounds OUTPUT_QUIET RESULT_VARIABLE rc)
file(READ ${WORK}/sounds/scene.json scene)
string(REGEX REPLACE "\\{\"name\": \"Bgmove_snd\"[^}]*\\}, " "" scene "${scene}")
string(REGEX REPLACE "\\{\"name\": \"clk_snd\"[^}]*\\}, " "" scene "${scene}")
file(WRITE ${WORK}/sounds/scene.json "${scene}")
run(0 "warning: the sound table has no \"Bgmove_snd\", \"clk_snd\"; the game plays nothing for those\n0 errors, 1 warning\n$"
    check ${WORK}/sounds)
run(1 "1 warning \\(--strict: warnings fail too\\)" check ${WORK}/sounds --strict)
# Played, in a window where there is a display (exit 2 says there is none).
run("0|2" "warning: the sound table has no" play ${WORK}/sounds --frames 1 --save-dir ${WORK}/save)

# A target that needs an item no collectible gives: the game cannot be won.
execute_process(COMMAND ${LATCHKEY} new ${WORK}/item OUTPUT_QUIET)
file(READ ${WORK}/item/scene.json scene)
string(REPLACE "\"hit_arr\": [5]" "\"hit_arr\": [7]" scene "${scene}")
file(WRITE ${WORK}/item/scene.json "${scene}")
run(1 "Bg[0-9]/board5: error: needs item 7, which no collectible gives\n" check ${WORK}/item)

# A collectible whose name carries no number breaks the game while it runs: play stops.
execute_process(COMMAND ${LATCHKEY} new ${WORK}/fault OUTPUT_QUIET)
file(READ ${WORK}/fault/scene.json scene)
string(REPLACE "\"name\": \"obj5\"" "\"name\": \"objx\"" scene "${scene}")
file(WRITE ${WORK}/fault/scene.json "${scene}")
run(1 "Bg2/zoom1/object/objx: error: collectible \"objx\" must be named.*it is not played" play ${WORK}/fault --frames 1)

# No sound table at all: one warning, not silence.
execute_process(COMMAND ${LATCHKEY} new ${WORK}/silent OUTPUT_QUIET)
file(READ ${WORK}/silent/scene.json scene)
string(REGEX REPLACE "\\{\"type\": \"AudioManager\", \"sounds\": \\[[^]]*\\]\\}" "" scene "${scene}")
file(WRITE ${WORK}/silent/scene.json "${scene}")
run(0 "scene.json:[0-9]+:[0-9]+: \\.: warning: the scene has no sound table \\(an AudioManager with its sounds\\), so the game is silent\n0 errors, 1 warning\n$"
    check ${WORK}/silent)

# A setting of the wrong type and a fault of a later phase, in one run; the
# first names its class and key.
execute_process(COMMAND ${LATCHKEY} new ${WORK}/phases OUTPUT_QUIET)
file(READ ${WORK}/phases/scene.json scene)
string(REPLACE "\"hit_arr\": [5]" "\"hit_arr\": \"x\"" scene "${scene}")
string(REPLACE "\"name\": \"obj5\"" "\"name\": \"objx\"" scene "${scene}")
file(WRITE ${WORK}/phases/scene.json "${scene}")
run(1 "board5: error: HitScript: hit_arr: expected an array, found a string\n.*objx: error: collectible \"objx\" must be named"
    check ${WORK}/phases)

# A default that surprises: the debug switch left on shows the debug button.
execute_process(COMMAND ${LATCHKEY} new ${WORK}/testing OUTPUT_QUIET)
file(READ ${WORK}/testing/scene.json scene)
string(REPLACE "\"testing\": false" "\"testing\": true" scene "${scene}")
string(REPLACE "{\"name\": \"Play_Page\"" "{\"name\": \"Test_Btn\", \"active\": false}, {\"name\": \"Play_Page\"" scene "${scene}")
file(WRITE ${WORK}/testing/scene.json "${scene}")
run(0 "\\.: warning: testing is on \\(its initial value\\), so the title shows its debug button" check ${WORK}/testing)
