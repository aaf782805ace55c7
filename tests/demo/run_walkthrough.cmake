# Plays the demo's walkthrough on one platform kind: the kind's prelude (the
# simulated kit's and web answers it needs), then scenes/demo/walkthrough.txt,
# then the kind's checks of the end page, as one autoplay script in WORK.
# -DLATCHKEY= -DSCENE= -DKIND=desktop|android|web -DDIR=tests/demo -DWORK=
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/save)
file(GLOB data ${DIR}/data/*)
if(data)
  file(COPY ${data} DESTINATION ${WORK})
endif()
set(script "")
foreach(part ${DIR}/prelude-${KIND}.txt ${SCENE}/walkthrough.txt ${DIR}/ending-${KIND}.txt)
  if(EXISTS ${part})
    file(READ ${part} text)
    string(APPEND script "${text}\n")
  endif()
endforeach()
file(WRITE ${WORK}/walkthrough-${KIND}.txt "${script}")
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
