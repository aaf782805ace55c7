# A one-room starter game made unwinnable or given a dead end by one edit of
# its scene; `latchkey solve` must say what the search proves.
# -DLATCHKEY= -DCASE=blocked|dead_end -DWORK=
include(${CMAKE_CURRENT_LIST_DIR}/solve_common.cmake)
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
elseif(CASE STREQUAL "used_up")
  # The key lies in the room and the lock uses it up when it is held: the
  # lock must come before the key.
  set(from "{\"name\": \"obj5\", \"sprite\"")
  set(to "{\"name\": \"obj4\", \"sprite\"")
  set(from2 "{\"type\": \"NumberLock\", \"answer\": \"1,3,2,\"}")
  set(to2 "{\"type\": \"NumberLock\", \"answer\": \"1,3,2,\", \"iobj_remove\": 5}")
  set(from3 "{\"name\": \"board5\",")
  set(to3 "{\"name\": \"obj5\", \"position\": [60, 150], \"sprite\": {\"image\": \"images/item_5.png\", \"order\": 9, \"pixels_per_unit\": 1}, \"collider\": {}, \"behaviours\": [{\"type\": \"Object_Collect\"}]}, {\"name\": \"board5\",")
  # Every choice searched: the key taken first is a dead end.
  set(extra --shortest)
  set(want_rc 0)
  set(want "solved: " "dead ends: " "  click Bg1/obj5"
           "item 5: after \"solve zoom1 (NumberLock)\" item 5 is gone")
else()
  # A second target takes the key, and with it the exit's flag: dropping the
  # key there closes the way out.
  set(from "{\"name\": \"board5\",")
  set(to "{\"name\": \"board6\", \"position\": [-100, 150], \"collider\": {\"size\": [80, 80]}, \"behaviours\": [{\"type\": \"HitScript\", \"hit_arr\": [5]}]}, {\"name\": \"board5\",")
  set(want_rc 0)
  set(want "solved: " "dead ends: 1 states from which the end cannot be reached; the nearest:"
           "  drag item 5 onto Bg1/board6"
           "the final target Bg1/board5 can no longer end the game: its flags are set (by \"drag item 5 onto Bg1/board6\")")
endif()
apply_edits(scene "starter scene")
file(WRITE ${WORK}/game/scene.json "${scene}")
solve_expecting(${WORK}/game ${WORK}/solved.txt ${want_rc} "${want}" ${extra})
if(want_rc EQUAL 0)
  execute_process(COMMAND ${LATCHKEY} autoplay ${WORK}/game ${WORK}/solved.txt --quiet RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the walkthrough solve wrote does not win the game")
  endif()
endif()
# check --solve runs the same search as part of checking.
if(extra)
  return()
endif()
execute_process(COMMAND ${LATCHKEY} check ${WORK}/game --solve RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL want_rc)
  message(FATAL_ERROR "check --solve exited with ${rc}, not ${want_rc}:\n${out}")
endif()
list(GET want 0 first)
string(FIND "${out}" "${first}" found)
if(found LESS 0)
  message(FATAL_ERROR "check --solve does not report \"${first}\":\n${out}")
endif()
