# Runs `latchkey check` on a copy of data/links whose files are links made
# here: some stay inside the scene folder, some lead out of it.
set(scene ${WORK}/links)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${scene})
file(COPY ${DATA}/links/scene.json ${DATA}/links/pic.png DESTINATION ${scene})
file(CREATE_LINK pic.png ${scene}/alias.png SYMBOLIC)
file(CREATE_LINK . ${scene}/pics SYMBOLIC)
file(CREATE_LINK ${DATA}/links/pic.png ${scene}/out.png SYMBOLIC)
file(CREATE_LINK /etc/passwd ${scene}/passwd SYMBOLIC)
file(CREATE_LINK ${DATA}/links ${scene}/dirlink SYMBOLIC)
set(SCENE ${scene})
set(EXPECTED ${DATA}/links/expected.txt)
include(${CMAKE_CURRENT_LIST_DIR}/check_expect.cmake)
