# The browser build's code size. The wasm is what a phone waits for before the title, and most
# of it runs once (loading, pages, set-up) or never in a frame: those files are compiled for
# size, and only the files a frame spends its time in keep -O3 (each library's CMakeLists lists
# them; web_frame.js under node and its --cpu-prof show which they are).
#
# bury_web_hot_files(<target> <file>...): every source of <target> not listed (relative to the
# target's folder, without .cpp) gets BURY_WEB_COLD_OPT. Nothing happens on the desktop.
set(BURY_WEB_COLD_OPT "-Oz" CACHE STRING "Optimisation of the browser build's cold files (empty: all -O3)")
option(BURY_WEB_LTO "Link-time optimisation for the browser build" OFF)

if(EMSCRIPTEN AND BURY_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()

function(bury_web_hot_files target)
  if(NOT EMSCRIPTEN OR BURY_WEB_COLD_OPT STREQUAL "")
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_cold "")
  foreach(_src ${_sources})
    cmake_path(ABSOLUTE_PATH _src BASE_DIRECTORY ${_dir})
    file(RELATIVE_PATH _rel ${_dir} ${_src})
    string(REGEX REPLACE "\\.cpp$" "" _rel ${_rel})
    if(NOT _rel IN_LIST ARGN)
      list(APPEND _cold ${_src})
    endif()
  endforeach()
  set_source_files_properties(${_cold} PROPERTIES COMPILE_OPTIONS ${BURY_WEB_COLD_OPT})
endfunction()
