# `latchkey export web` on a small scene, against a runtime folder of known
# sizes, with an empty PATH (no compiler, no script runner on the way): the
# zip holds what the folder export holds, the portal report's figures are
# those of the files, a limit passed is exit 1 with the game still written,
# a recommendation missed is a warning with exit 0.
# -DLATCHKEY= -DSCENE= -DWORK=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
set(runtime ${WORK}/runtime)
string(REPEAT "w" 30000 wasm)
string(REPEAT "j" 1000 js)
string(REPEAT "h" 500 host)
file(WRITE ${runtime}/latchkey.wasm "${wasm}")
file(WRITE ${runtime}/latchkey.js "${js}")
file(WRITE ${runtime}/host.js "${host}")
file(WRITE ${runtime}/index.html "<title>latchkey</title>\n<!-- latchkey: start-up files -->\n<!-- latchkey: page settings -->\n<body>\n")
file(MAKE_DIRECTORY ${WORK}/empty-path)

# latchkey export web ARGS...: sets rc, out, err.
macro(export_web)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${WORK}/empty-path
                          ${LATCHKEY} export web ${SCENE} ${ARGN} --runtime ${runtime}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
endmacro()

export_web(${WORK}/game)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "export to a folder: exit ${rc}\n${out}${err}")
endif()
export_web(${WORK}/game.zip --report ${WORK}/zip-report.json)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "export to a zip: exit ${rc}\n${out}${err}")
endif()
file(MAKE_DIRECTORY ${WORK}/unzipped)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK}/game.zip WORKING_DIRECTORY ${WORK}/unzipped RESULT_VARIABLE rc)
file(GLOB_RECURSE in_folder RELATIVE ${WORK}/game ${WORK}/game/*)
file(GLOB_RECURSE in_zip RELATIVE ${WORK}/unzipped ${WORK}/unzipped/*)
list(SORT in_folder)
list(SORT in_zip)
set(want host.js index.html latchkey.data latchkey.js latchkey.wasm scenes/export/click.wav scenes/export/title.png)
if(NOT rc EQUAL 0 OR NOT in_folder STREQUAL want OR NOT in_zip STREQUAL want)
  message(FATAL_ERROR "the game's files: folder ${in_folder}, zip ${in_zip}, wanted ${want}")
endif()
foreach(f IN LISTS want)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/game/${f} ${WORK}/unzipped/${f} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${f} differs between the folder and the zip")
  endif()
endforeach()

# The report, beside the folder, not in it; the figures are the files'.
file(READ ${WORK}/game.report.json report)
file(READ ${WORK}/zip-report.json zip_report)
if(NOT report STREQUAL zip_report)
  message(FATAL_ERROR "the folder's and the zip's reports differ:\n${report}\n${zip_report}")
endif()
set(at_load host.js index.html latchkey.data latchkey.js latchkey.wasm scenes/export/title.png)
set(initial 0)
foreach(f IN LISTS at_load)
  file(SIZE ${WORK}/game/${f} n)
  math(EXPR initial "${initial} + ${n}")
endforeach()
file(SIZE ${WORK}/game/scenes/export/click.wav wav)
file(SIZE ${WORK}/game/scenes/export/title.png png)
math(EXPR total "${initial} + ${wav}")
string(JSON n_at_load LENGTH "${report}" at_load)
set(listed "")
math(EXPR last "${n_at_load} - 1")
foreach(i RANGE ${last})
  string(JSON f GET "${report}" at_load ${i})
  list(APPEND listed ${f})
endforeach()
# name | expected
set(figures "initial_bytes|${initial}" "total_bytes|${total}" "files|7" "requests_at_load|6" "script_bytes|1500"
            "largest.0.path|latchkey.wasm" "largest.0.bytes|30000" "largest.1.path|latchkey.js"
            "largest_picture.bytes|${png}" "pictures_without_webp|1" "hosts.0|games.example.com" "passed|ON")
foreach(case IN LISTS figures)
  string(REGEX REPLACE "\\|.*" "" key "${case}")
  string(REGEX REPLACE "^[^|]*\\|" "" expected "${case}")
  string(REPLACE "." ";" parts "${key}")
  string(JSON value GET "${report}" ${parts})
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "report ${parts}: ${value}, wanted ${expected}\n${report}")
  endif()
endforeach()
if(NOT listed STREQUAL at_load)
  message(FATAL_ERROR "report at_load: ${listed}, wanted ${at_load}")
endif()
string(FIND "${out}" "whole game: " at)
if(at EQUAL -1)
  message(FATAL_ERROR "the report is not printed:\n${out}")
endif()

# Profiles: a limit passed is exit 1 (the game is written all the same), a
# recommendation missed is a warning. profile JSON | exit | the line printed
math(EXPR below_total "${total} - 1")
math(EXPR below_picture "${png} - 1")
set(profiles
  "{\"limits\": {\"total_bytes\": ${below_total}}}|1|error: the whole game is "
  "{\"limits\": {\"requests_at_load\": 5}}|1|error: the number of requests at load is 6"
  "{\"limits\": {\"picture_bytes\": ${below_picture}}}|1|error: the largest picture (scenes/export/title.png) is "
  "{\"limits\": {\"total_bytes\": ${total}, \"files\": 7}}|0|within its limits"
  "{\"recommended\": {\"files\": 6, \"webp\": true}}|0|warning: the number of files is 7"
  "{\"recommended\": {\"webp\": true}}|0|warning: 1 pictures have no WebP copy")
set(i 0)
foreach(case IN LISTS profiles)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 profile)
  list(GET parts 1 want_rc)
  list(GET parts 2 want_line)
  math(EXPR i "${i} + 1")
  file(WRITE ${WORK}/profile${i}.json "${profile}")
  file(REMOVE_RECURSE ${WORK}/checked)
  export_web(${WORK}/checked --portal ${WORK}/profile${i}.json)
  string(FIND "${out}" "${want_line}" at)
  if(NOT rc EQUAL want_rc OR at EQUAL -1 OR NOT EXISTS ${WORK}/checked/latchkey.data)
    message(FATAL_ERROR "--portal ${profile}: exit ${rc}, wanted ${want_rc} and '${want_line}':\n${out}${err}")
  endif()
endforeach()
file(READ ${WORK}/checked.report.json checked)
string(JSON warnings LENGTH "${checked}" warnings)
string(JSON errors LENGTH "${checked}" errors)
if(NOT warnings EQUAL 1 OR NOT errors EQUAL 0)
  message(FATAL_ERROR "the last report: ${errors} errors and ${warnings} warnings, wanted 0 and 1\n${checked}")
endif()

# The built-in profiles take this small game; a refusal says why and writes nothing.
foreach(portal large large-mobile small)
  export_web(${WORK}/builtin --portal ${portal})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--portal ${portal}: exit ${rc}\n${out}${err}")
  endif()
endforeach()
# arguments | exit | what stderr says
file(WRITE ${WORK}/not-an-export/keep.txt "a designer's file")
file(WRITE ${WORK}/bad-profile.json "{\"limits\": {\"total_bytez\": 1}}")
set(refusals
  "${WORK}/x --portal nowhere|2|no portal profile \"nowhere\" (built in: large, large-mobile, small"
  "${WORK}/x --portal ${WORK}/bad-profile.json|2|unknown key \"total_bytez\" in limits"
  "${WORK}/x --webp=best|2|--webp takes lossless or a quality 0 to 100"
  "${WORK}/not-an-export|1|exists and is not an earlier export")
foreach(case IN LISTS refusals)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 args)
  list(GET parts 1 want_rc)
  list(GET parts 2 want_err)
  separate_arguments(args UNIX_COMMAND "${args}")
  export_web(${args})
  string(FIND "${err}" "${want_err}" at)
  if(NOT rc EQUAL want_rc OR at EQUAL -1 OR EXISTS ${WORK}/x)
    message(FATAL_ERROR "export ${args}: exit ${rc}, wanted ${want_rc} and '${want_err}':\n${out}${err}")
  endif()
endforeach()
if(NOT EXISTS ${WORK}/not-an-export/keep.txt)
  message(FATAL_ERROR "an export replaced a folder that was not one")
endif()
