# `latchkey new` writes only into a new or empty folder, never through a
# link, and takes 1 to 9 rooms; each refusal is clear and leaves no file.
# -DLATCHKEY= -DWORK=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/full ${WORK}/hidden ${WORK}/empty ${WORK}/link-target)
file(WRITE ${WORK}/full/notes.txt "mine")
file(WRITE ${WORK}/hidden/.keep "")
file(WRITE ${WORK}/a-file "")
file(CREATE_LINK ${WORK}/link-target ${WORK}/link SYMBOLIC)

# folder | extra argument | exit code | text the error must hold
set(cases
  "full||1|full is not empty"
  "hidden||1|hidden is not empty"
  "link||1|link is a link"
  "a-file||1|a-file exists and is not a folder"
  "fresh-0|--rooms=0|2|--rooms takes a number of rooms from 1 to 9, not \"0\""
  "fresh-10|--rooms=10|2|--rooms takes a number of rooms from 1 to 9, not \"10\""
  "fresh-x|--rooms=two|2|not \"two\""
  "fresh-neg|--rooms=-1|2|not \"-1\""
  "fresh-opt|--room|2|unknown option --room")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" f "${case}")
  list(GET f 0 dir)
  list(GET f 1 extra)
  list(GET f 2 want_rc)
  list(GET f 3 want_text)
  set(cmd ${LATCHKEY} new ${WORK}/${dir})
  if(extra)
    list(APPEND cmd ${extra})
  endif()
  execute_process(COMMAND ${cmd} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "new ${dir} ${extra}: exit ${rc}, not ${want_rc}\n${out}${err}")
  endif()
  string(FIND "${err}" "${want_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "new ${dir} ${extra}: the error does not say '${want_text}':\n${err}")
  endif()
endforeach()
# Nothing was written anywhere.
file(GLOB_RECURSE written ${WORK}/*.json ${WORK}/*.png ${WORK}/*.wav ${WORK}/*walkthrough.txt)
file(GLOB fresh ${WORK}/fresh-*)
if(written OR fresh)
  message(FATAL_ERROR "a refused new wrote files: ${written} ${fresh}")
endif()
file(GLOB in_target ${WORK}/link-target/*)
if(in_target)
  message(FATAL_ERROR "new wrote through the link: ${in_target}")
endif()

# An empty folder, and a folder whose parents are missing, take a game; a
# second new into the same folder is refused.
foreach(dir empty deep/er/game)
  execute_process(COMMAND ${LATCHKEY} new ${WORK}/${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/${dir}/scene.json OR NOT EXISTS ${WORK}/${dir}/walkthrough.txt)
    message(FATAL_ERROR "new ${dir}: exit ${rc}\n${out}${err}")
  endif()
endforeach()
execute_process(COMMAND ${LATCHKEY} new ${WORK}/empty RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "is not empty")
  message(FATAL_ERROR "a second new into the same folder: exit ${rc}\n${err}")
endif()
