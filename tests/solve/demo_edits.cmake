# A copy of the demo changed by a few edits of its scene.json. The changed
# games that can still be won: the committed walkthrough no longer wins them,
# `latchkey solve` does and what it writes plays to the end page. The ones
# that cannot: solve exits with 1 and its report names what blocks the end.
# -DLATCHKEY= -DSCENE=scenes/demo -DCASE= -DWORK=
include(${CMAKE_CURRENT_LIST_DIR}/solve_common.cmake)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SCENE}/ DESTINATION ${WORK}/demo)
set(game ${WORK}/demo)
file(READ ${game}/scene.json scene)
# Edit k replaces from<k>, which the scene must hold, with to<k>.
set(knife "{\"name\": \"obj20\", \"position\": [20, 22], \"sprite\": {\"image\": \"images/item_20.png\", \"order\": 9, \"pixels_per_unit\": 1}, \"collider\": {}, \"behaviours\": [{\"type\": \"Object_Collect\"}]}")
set(hall_enter "\"left_bg_num\": 2, \"right_bg_num\": 0}], \"children\": [")
set(want_rc 0)
if(CASE STREQUAL "moved_item")
  # The knife leaves the study's window sill for the hall.
  set(from1 "${knife}")
  set(to1 "")
  set(from2 "${hall_enter}")
  set(to2 "${hall_enter}\n      ${knife},")
elseif(CASE STREQUAL "lock_answer")
  # The desk drawer's press order is another one.
  set(from1 "\"answer\": \"3,1,4,2,\", \"order_click\": true")
  set(to1 "\"answer\": \"2,4,1,3,\", \"order_click\": true")
elseif(CASE STREQUAL "rooms_swapped")
  # The workshop and the hall trade places: each takes the other's number,
  # the paths that name them follow, and the arrows lead 1, 2, 3 again.
  set(from1 "Bg2")
  set(to1 "Bg@")
  set(from2 "Bg3")
  set(to2 "Bg2")
  set(from3 "Bg@")
  set(to3 "Bg3")
  set(from4 "\"left_bg_num\": 2, \"right_bg_num\": 0}]")
  set(to4 "\"left_bg_num\": 1, \"right_bg_num\": 3}]")
  set(from5 "\"left_bg_num\": 1, \"right_bg_num\": 3, \"seen_true\"")
  set(to5 "\"left_bg_num\": 2, \"right_bg_num\": 0, \"seen_true\"")
elseif(CASE STREQUAL "no_collectible")
  # The bells' reward, the only item 44, is gone: the trapdoor's target
  # cannot be done.
  set(from1 "{\"name\": \"obj44\", \"position\": [0, 0], \"sprite\": {\"image\": \"images/item_44.png\", \"order\": 9, \"pixels_per_unit\": 1}, \"collider\": {}, \"behaviours\": [{\"type\": \"Object_Collect\"}]}")
  set(to1 "")
  set(want_rc 1)
  set(want "unsolvable: the end page cannot be reached"
           "target Bg3/board44 is not done; it takes item 44, which no collectible gives")
elseif(CASE STREQUAL "used_up")
  # The furnace's target takes the moon puzzle's clue card instead of its
  # own item: the card must be held for its clue when the puzzle is solved,
  # and the puzzle uses it up before the furnace can be reached.
  set(from1 "{\"name\": \"board47\", \"collider\": {\"size\": [110, 120]}, \"behaviours\": [{\"type\": \"HitScript\", \"hit_arr\": [47]")
  set(to1 "{\"name\": \"board47\", \"collider\": {\"size\": [110, 120]}, \"behaviours\": [{\"type\": \"HitScript\", \"hit_arr\": [36]")
  set(want_rc 1)
  set(want "unsolvable: the end page cannot be reached"
           "target Bg3/furnace/board47 is not done; it takes item 36: after \"solve zoom10 (empty2)\" item 36 is gone")
else()
  message(FATAL_ERROR "no case ${CASE}")
endif()
apply_edits(scene "demo's scene")
file(WRITE ${game}/scene.json "${scene}")
execute_process(COMMAND ${LATCHKEY} check ${game} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc GREATER 1)
  message(FATAL_ERROR "the changed demo does not load:\n${out}${err}")
endif()
if(want_rc EQUAL 0)
  execute_process(COMMAND ${LATCHKEY} autoplay ${game} ${SCENE}/walkthrough.txt --quiet
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the committed walkthrough still wins the changed demo (${CASE})")
  endif()
  message(STATUS "the committed walkthrough fails: ${err}")
endif()
solve_expecting(${game} ${WORK}/solved.txt ${want_rc} "${want}")
if(want_rc EQUAL 0)
  execute_process(COMMAND ${LATCHKEY} autoplay ${game} ${WORK}/solved.txt --quiet RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the walkthrough solve wrote does not win the changed demo:\n${err}")
  endif()
  file(STRINGS ${WORK}/solved.txt ends REGEX "^expect active GameComplete$")
  if(NOT ends)
    message(FATAL_ERROR "the walkthrough does not end on the end page")
  endif()
endif()
