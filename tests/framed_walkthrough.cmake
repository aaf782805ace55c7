# Writes WORK/walkthrough-KIND.txt: the kind's prelude from DIR (the
# simulated kit's and web answers it needs), then WALKTHROUGH, then the
# kind's checks of the end page; and copies DIR/data (answer files) to WORK.
function(lk_framed_walkthrough dir kind walkthrough work)
  file(GLOB data ${dir}/data/*)
  if(data)
    file(COPY ${data} DESTINATION ${work})
  endif()
  set(script "")
  foreach(part ${dir}/prelude-${kind}.txt ${walkthrough} ${dir}/ending-${kind}.txt)
    if(EXISTS ${part})
      file(READ ${part} text)
      string(APPEND script "${text}\n")
    endif()
  endforeach()
  file(WRITE ${work}/walkthrough-${kind}.txt "${script}")
endfunction()
