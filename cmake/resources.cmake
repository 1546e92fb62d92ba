# The resource pipeline. res/ holds hand-authored files; generators under tools/gen write the
# rest. Both land in ${BURY_RES_DIR}, the one root the game reads by resource path. The tests'
# fixtures (tests/res and the generated ones) land in ${BURY_TEST_FIXTURE_DIR} instead.
#
# bury_add_resource_step(<name> OUTPUTS <files...> DEPENDS <inputs...> STEPS COMMAND <cmd...> [COMMAND ...])
# adds a generator run that is cached by its inputs (ninja re-runs it only when they change).
# Custom command outputs are only known in their own folder, so each step gets a target there.
set_property(GLOBAL PROPERTY BURY_RESOURCE_OUTPUTS "")
set_property(GLOBAL PROPERTY BURY_RESOURCE_STEPS "")

function(bury_add_resource_step name)
  cmake_parse_arguments(ARG "" "" "OUTPUTS;DEPENDS;STEPS" ${ARGN})
  add_custom_command(OUTPUT ${ARG_OUTPUTS} ${ARG_STEPS} DEPENDS ${ARG_DEPENDS}
                     COMMENT "Generating resources: ${name}" VERBATIM)
  add_custom_target(res_${name} DEPENDS ${ARG_OUTPUTS})
  set_property(GLOBAL APPEND PROPERTY BURY_RESOURCE_STEPS res_${name})
endfunction()

# Hand-authored files are copied one by one, so an edit re-copies just that file.
function(bury_copy_tree from to)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE ${from} ${from}/*)
  set(_copies "")
  foreach(_rel ${_files})
    add_custom_command(OUTPUT ${to}/${_rel}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from}/${_rel} ${to}/${_rel}
                       DEPENDS ${from}/${_rel} VERBATIM)
    list(APPEND _copies ${to}/${_rel})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BURY_RESOURCE_OUTPUTS ${_copies})
endfunction()
bury_copy_tree(${PROJECT_SOURCE_DIR}/res ${BURY_RES_DIR})
bury_copy_tree(${PROJECT_SOURCE_DIR}/tests/res ${BURY_TEST_FIXTURE_DIR})
# Older builds wrote the test fixtures into the game's tree; a copy is nothing a rebuild removes.
file(REMOVE_RECURSE ${BURY_RES_DIR}/audio/test)
file(REMOVE ${BURY_RES_DIR}/data/selftest_broken.json)

# Called once at the end of the top-level list, after every generator registered its step.
function(bury_finish_resources)
  get_property(_outputs GLOBAL PROPERTY BURY_RESOURCE_OUTPUTS)
  get_property(_steps GLOBAL PROPERTY BURY_RESOURCE_STEPS)
  add_custom_target(resources ALL DEPENDS ${_outputs})
  if(_steps)
    add_dependencies(resources ${_steps})
  endif()
endfunction()
