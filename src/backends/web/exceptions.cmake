# C++ exceptions in the web build. Emscripten's exceptions go through JS
# and cost size and time in every function that may unwind, so they are
# caught only where the code catches them: the save reader and the JSON
# reader's guards. Elsewhere an exception passes through without running
# destructors, which on these fault paths only leaks what the frames held.
#
# The list is checked against the sources at configure time: when a catch
# appears anywhere else, or a listed function's signature changes (its
# mangled name with it), configuring fails, since catching in every function
# would grow the module by about a fifth. LK_WEB_CATCH_ALL=ON builds that
# way on purpose.

# file, the function's definition as written there, its mangled name, catches in the file
set(LK_WEB_CATCHERS
  "src/engine/json_source.cpp|std::optional<JsonDoc> parse_json_with_positions(std::string_view text, JsonError& err, int max_depth)|_ZN2lk25parse_json_with_positionsENSt3__217basic_string_viewIcNS0_11char_traitsIcEEEERNS_9JsonErrorEi"
  "src/engine/json_source.cpp|std::optional<JsonDoc> parse_json(std::string_view text, int max_depth)|_ZN2lk10parse_jsonENSt3__217basic_string_viewIcNS0_11char_traitsIcEEEEi"
  "src/engine/json_source.cpp|std::optional<JsonDoc> load_json_file(const std::string& path, JsonError& err, int max_depth)|_ZN2lk14load_json_fileERKNSt3__212basic_stringIcNS0_11char_traitsIcEENS0_9allocatorIcEEEERNS_9JsonErrorEi"
  "src/core/nrbf_reader.cpp|bool decode_save(std::span<const std::uint8_t> bytes, SaveData& out, std::string& error)|_ZN2lk11decode_saveENSt3__24spanIKhLm4294967295EEERNS_8SaveDataERNS0_12basic_stringIcNS0_11char_traitsIcEENS0_9allocatorIcEEEE")
set(LK_WEB_CATCH_COUNTS "src/engine/json_source.cpp=3" "src/core/nrbf_reader.cpp=3")

set(lk_catch_ok TRUE)
set(lk_catch_names "")
set(lk_catch_files "")
foreach(entry IN LISTS LK_WEB_CATCHERS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 signature)
  list(GET parts 2 mangled)
  list(APPEND lk_catch_files ${CMAKE_SOURCE_DIR}/${file})
  file(READ ${CMAKE_SOURCE_DIR}/${file} text)
  string(FIND "${text}" "${signature}" at)
  if(at EQUAL -1)
    set(lk_catch_ok FALSE)
    message(STATUS "web build: ${file} no longer defines \"${signature}\"")
  endif()
  list(APPEND lk_catch_names ${mangled})
endforeach()

file(GLOB_RECURSE lk_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
foreach(f IN LISTS lk_sources)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
  if(rel MATCHES "^src/(app|backends/desktop)/")
    continue() # not part of the web build
  endif()
  file(STRINGS ${f} catches REGEX "catch[ ]*\\(")
  list(LENGTH catches n)
  set(expected 0)
  foreach(c IN LISTS LK_WEB_CATCH_COUNTS)
    if(c MATCHES "^${rel}=([0-9]+)$")
      set(expected ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT n EQUAL expected)
    set(lk_catch_ok FALSE)
    message(STATUS "web build: ${rel} has ${n} catch clauses, the list knows of ${expected}")
  endif()
endforeach()

if(lk_catch_ok)
  list(JOIN lk_catch_names "," lk_allowed)
  add_compile_options(-fexceptions -sEXCEPTION_CATCHING_ALLOWED=${lk_allowed})
  add_link_options(-fexceptions -sEXCEPTION_CATCHING_ALLOWED=${lk_allowed})
  # Code optimised at link time has its exceptions lowered there, where the
  # list above is not applied (nothing would catch). The files that catch are
  # compiled to object code at once instead, lowered with the list as emcc
  # does without -flto (with -flto on its command line it leaves that to the
  # link).
  if(LK_WEB_LTO)
    list(REMOVE_DUPLICATES lk_catch_files)
    set_source_files_properties(${lk_catch_files} PROPERTIES COMPILE_FLAGS
      "-fno-lto -mllvm -enable-emscripten-cxx-exceptions -mllvm -emscripten-cxx-exceptions-allowed=${lk_allowed}")
  endif()
elseif(LK_WEB_CATCH_ALL)
  message(STATUS "web build: exceptions are caught in every function (larger and slower)")
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
else()
  message(FATAL_ERROR "web build: the catch clauses above are not in src/backends/web/exceptions.cmake; "
                      "list them there (or configure with -DLK_WEB_CATCH_ALL=ON to catch in every function)")
endif()
