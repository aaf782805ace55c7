# A one-room starter game made unwinnable or given a dead end by one edit of
# its scene; `latchkey solve` must say what the search proves.
# -DLATCHKEY= -DCASE=blocked|dead_end -DWORK=
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${LATCHKEY} new ${WORK}/game --rooms 1 RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "latchkey new failed")
endif()
file(READ ${WORK}/game/scene.json scene)
if(CASE STREQUAL "blocked")
  # The exit takes an item that no collectible gives.
  set(from "\"hit_arr\": [5], \"char_scale\"")
  set(to "\"hit_arr\": [9], \"char_scale\"")
  set(want_rc 1)
  set(want "unsolvable: the end page cannot be reached"
           "target Bg1/board5 is not done; it takes item 9, which no collectible gives"
           "items held: 5")
else()
  # A second target takes the key, and with it the exit's flag: dropping the
  # key there closes the way out.
  set(from "{\"name\": \"board5\",")
  set(to "{\"name\": \"board6\", \"position\": [-100, 150], \"collider\": {\"size\": [80, 80]}, \"behaviours\": [{\"type\": \"HitScript\", \"hit_arr\": [5]}]}, {\"name\": \"board5\",")
  set(want_rc 0)
  set(want "solved: " "dead ends: 1 states from which the end cannot be reached; the nearest:"
           "  drag item 5 onto Bg1/board6")
endif()
string(FIND "${scene}" "${from}" at)
if(at LESS 0)
  message(FATAL_ERROR "the starter scene has no ${from}")
endif()
string(REPLACE "${from}" "${to}" scene "${scene}")
file(WRITE ${WORK}/game/scene.json "${scene}")
execute_process(COMMAND ${LATCHKEY} solve ${WORK}/game --out ${WORK}/solved.txt
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}${err}")
if(NOT rc EQUAL want_rc)
  message(FATAL_ERROR "solve exited with ${rc}, not ${want_rc}")
endif()
foreach(line IN LISTS want)
  string(FIND "${out}" "${line}" found)
  if(found LESS 0)
    message(FATAL_ERROR "the report lacks \"${line}\"")
  endif()
endforeach()
if(want_rc EQUAL 0)
  execute_process(COMMAND ${LATCHKEY} autoplay ${WORK}/game ${WORK}/solved.txt --quiet RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the walkthrough solve wrote does not win the game")
  endif()
endif()
