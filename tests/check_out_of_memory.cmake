# Runs `latchkey check` with too little address space to read a large scene:
# the command must say so and exit with 1, not abort.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(make_scene [[
  { printf '{"format": "latchkey-scene-1", "root": {"name": "'
    head -c 41943040 /dev/zero | tr '\0' x
    printf '"}}'; } > "$1/scene.json"
  ulimit -v 120000 && exec "$0" check "$1"]])
execute_process(COMMAND sh -c "${make_scene}" ${LATCHKEY} ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 1 OR NOT err STREQUAL "latchkey: out of memory\n")
  message(FATAL_ERROR "expected exit code 1 and a message, got ${rc}\n${out}${err}")
endif()
