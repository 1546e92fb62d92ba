# The resource pipeline. res/ holds hand-authored files; generators under tools/gen write the
# rest. Both land in ${BURY_RES_DIR}, the one root the game reads by resource path.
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
file(GLOB_RECURSE _bury_res_files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/res
     ${PROJECT_SOURCE_DIR}/res/*)
set(_bury_res_copies "")
foreach(_rel ${_bury_res_files})
  set(_out ${BURY_RES_DIR}/${_rel})
  add_custom_command(OUTPUT ${_out}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/res/${_rel} ${_out}
                     DEPENDS ${PROJECT_SOURCE_DIR}/res/${_rel} VERBATIM)
  list(APPEND _bury_res_copies ${_out})
endforeach()
set_property(GLOBAL APPEND PROPERTY BURY_RESOURCE_OUTPUTS ${_bury_res_copies})

# Called once at the end of the top-level list, after every generator registered its step.
function(bury_finish_resources)
  get_property(_outputs GLOBAL PROPERTY BURY_RESOURCE_OUTPUTS)
  get_property(_steps GLOBAL PROPERTY BURY_RESOURCE_STEPS)
  add_custom_target(resources ALL DEPENDS ${_outputs})
  if(_steps)
    add_dependencies(resources ${_steps})
  endif()
endfunction()
