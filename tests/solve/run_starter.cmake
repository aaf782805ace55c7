# `latchkey solve` wins a starter game as one platform kind, and the
# walkthrough it writes wins it again under autoplay as that kind.
# -DLATCHKEY= -DROOMS= -DKIND= -DWORK=
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${LATCHKEY} new ${WORK}/game --rooms ${ROOMS} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "latchkey new failed")
endif()
foreach(mode first-safe shortest)
  set(extra "")
  if(mode STREQUAL "shortest")
    set(extra --shortest)
  endif()
  execute_process(COMMAND ${LATCHKEY} solve ${WORK}/game --as ${KIND} --out ${WORK}/${mode}.txt ${extra}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${mode}: ${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "solve (${mode}) did not win the ${ROOMS}-room starter as ${KIND}")
  endif()
  execute_process(COMMAND ${LATCHKEY} autoplay ${WORK}/game ${WORK}/${mode}.txt --as ${KIND} --quiet
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the walkthrough solve (${mode}) wrote fails as ${KIND}:\n${out}${err}")
  endif()
endforeach()
