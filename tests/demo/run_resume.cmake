# A game saved part-way resumes where the save left it: FIRST plays the
# opening of the walkthrough, SECOND is a new run of the program on the same
# save folder that continues with Resume.
# -DLATCHKEY= -DSCENE= -DFIRST= -DSECOND= -DWORK=
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(script ${FIRST} ${SECOND})
  execute_process(COMMAND ${LATCHKEY} autoplay ${SCENE} ${script} --save-dir ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script} failed (exit ${rc})\n${out}${err}")
  endif()
endforeach()
