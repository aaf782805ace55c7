# Plays the demo's walkthrough on one platform kind: the kind's prelude (the
# simulated kit's and web answers it needs), then scenes/demo/walkthrough.txt,
# then the kind's checks of the end page, as one autoplay script in WORK.
# -DLATCHKEY= -DSCENE= -DKIND=desktop|android|web -DDIR=tests/demo -DWORK=
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/save)
include(${CMAKE_CURRENT_LIST_DIR}/../framed_walkthrough.cmake)
lk_framed_walkthrough(${DIR} ${KIND} ${SCENE}/walkthrough.txt ${WORK})
execute_process(COMMAND ${LATCHKEY} autoplay ${SCENE} ${WORK}/walkthrough-${KIND}.txt --as ${KIND} --save-dir ${WORK}/save
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE ${WORK}/log.txt "${out}${err}")
if(NOT rc EQUAL 0)
  string(LENGTH "${out}" n)
  if(n GREATER 4000)
    math(EXPR from "${n} - 4000")
    string(SUBSTRING "${out}" ${from} 4000 out)
  endif()
  message(FATAL_ERROR "walkthrough on ${KIND} failed (exit ${rc}); whole log in ${WORK}/log.txt\n...${out}${err}")
endif()
