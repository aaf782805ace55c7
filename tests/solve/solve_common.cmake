# What the solver's fixture scripts share. Included after LATCHKEY is set.

# Each edit k of the list "from;to" pairs named from<k>/to<k> (k from 1 to 5,
# or `from`/`to`) replaces text the scene must hold; `what` names the scene
# in the message when it does not.
function(apply_edits scene_var what)
  set(scene "${${scene_var}}")
  foreach(k "" 1 2 3 4 5)
    if(NOT DEFINED from${k})
      continue()
    endif()
    string(FIND "${scene}" "${from${k}}" at)
    if(at LESS 0)
      message(FATAL_ERROR "the ${what} has no ${from${k}}")
    endif()
    string(REPLACE "${from${k}}" "${to${k}}" scene "${scene}")
  endforeach()
  set(${scene_var} "${scene}" PARENT_SCOPE)
endfunction()

# Solves `game` into OUT with ARGN; the exit code must be `want_rc` and the
# report must hold every line of `want`.
function(solve_expecting game out want_rc want)
  execute_process(COMMAND ${LATCHKEY} solve ${game} --out ${out} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  message(STATUS "${o}${e}")
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "solve exited with ${rc}, not ${want_rc}")
  endif()
  foreach(line IN LISTS want)
    string(FIND "${o}" "${line}" found)
    if(found LESS 0)
      message(FATAL_ERROR "the report lacks \"${line}\"")
    endif()
  endforeach()
endfunction()
