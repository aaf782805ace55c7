# The command line as people expect it: every command's -h and --help print
# its usage and exit 0, without touching anything; an option the command
# does not take is named in a clear error with exit 2; the top-level help
# names every command and every option the commands' helps list.
# -DLATCHKEY= -DWORK=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(commands new play check autoplay shot save schema export)

execute_process(COMMAND ${LATCHKEY} --help RESULT_VARIABLE rc OUTPUT_VARIABLE top ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "latchkey --help: exit ${rc}\n${err}")
endif()
execute_process(COMMAND ${LATCHKEY} -h RESULT_VARIABLE rc OUTPUT_VARIABLE top_h)
if(NOT rc EQUAL 0 OR NOT top_h STREQUAL top)
  message(FATAL_ERROR "latchkey -h differs from --help (exit ${rc})")
endif()

foreach(cmd IN LISTS commands)
  # Run inside WORK, so a help that did the command's work would leave a trace there.
  foreach(flag --help -h)
    execute_process(COMMAND ${LATCHKEY} ${cmd} ${flag} WORKING_DIRECTORY ${WORK}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: latchkey ${cmd}")
      message(FATAL_ERROR "latchkey ${cmd} ${flag}: exit ${rc}, output:\n${out}${err}")
    endif()
  endforeach()
  set(help "${out}")
  execute_process(COMMAND ${LATCHKEY} help ${cmd} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL help)
    message(FATAL_ERROR "latchkey help ${cmd} differs from latchkey ${cmd} --help")
  endif()
  # --help after operands is still the help.
  execute_process(COMMAND ${LATCHKEY} ${cmd} somewhere --help WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL help)
    message(FATAL_ERROR "latchkey ${cmd} somewhere --help: exit ${rc}\n${out}")
  endif()
  # Every option in the command's help is in the top-level help, under the command.
  string(REGEX MATCHALL "\n  --[a-z-]+" options "${help}")
  string(FIND "${top}" "latchkey ${cmd}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the top-level help does not name ${cmd}")
  endif()
  string(SUBSTRING "${top}" ${at} -1 from_cmd)
  foreach(o IN LISTS options)
    string(STRIP "${o}" o)
    if(o STREQUAL "--help")
      continue()
    endif()
    string(FIND "${from_cmd}" "${o} " found)
    if(found EQUAL -1)
      message(FATAL_ERROR "the top-level help does not list ${cmd} ${o}")
    endif()
  endforeach()
  # An option the command does not take.
  execute_process(COMMAND ${LATCHKEY} ${cmd} --no-such-option WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^latchkey ${cmd}: unknown option --no-such-option\n"
     OR NOT err MATCHES "latchkey ${cmd} --help")
    message(FATAL_ERROR "latchkey ${cmd} --no-such-option: exit ${rc}\n${out}${err}")
  endif()
endforeach()

file(GLOB left ${WORK}/*)
if(left)
  message(FATAL_ERROR "a help or a refused option left files: ${left}")
endif()

# The options that take values are listed with their values' names, and the log switches too.
foreach(o "--frames N" "--save-dir DIR" "--rooms N" "--script SCRIPT" "--screen W H" "--verbose" "--quiet")
  string(FIND "${top}" "${o}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the top-level help does not list ${o}")
  endif()
endforeach()

# Unknown commands and top-level options: exit 2 with a pointer to the help.
foreach(args "frobnicate" "--frobnicate")
  execute_process(COMMAND ${LATCHKEY} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "latchkey --help")
    message(FATAL_ERROR "latchkey ${args}: exit ${rc}\n${err}")
  endif()
endforeach()

# An option's value missing, a value the option does not take, operands.
# command | arguments | what the error says
set(cases
  "play|--seed|--seed needs N"
  "autoplay|a b --screen 800|--screen needs W H"
  "play|--seed -3|--seed takes a whole number"
  "autoplay|a b --as ios|--as takes desktop, android or web, not \"ios\""
  "shot|a b.png --screen 0 10|--screen takes a width and a height in pixels"
  "play|--frames 0|--frames takes a number of frames, at least 1"
  "play|--verbose=yes|--verbose takes no value"
  "check|a b|unexpected operand \"b\""
  "autoplay|a|missing operand"
  "save|list file|the first operand is show or write")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" f "${case}")
  list(GET f 0 cmd)
  list(GET f 1 args)
  list(GET f 2 want)
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND ${LATCHKEY} ${cmd} ${args} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(FIND "${err}" "${want}" found)
  if(NOT rc EQUAL 2 OR found EQUAL -1)
    message(FATAL_ERROR "latchkey ${cmd} ${args}: exit ${rc}, wanted '${want}':\n${err}")
  endif()
endforeach()
