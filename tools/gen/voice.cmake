# Voice lines: one build step per line, so a changed line regenerates only its own files.
#
# bury_add_voice_lines(<name> <lines.json> <era> [FLAT])
# reads the lines at configure time (voice_split.py writes one recipe per line and rewrites
# only the recipes that changed) and adds a step per line that records
#   audio/vo/<era>/<id>.ogg          every line
#   audio/vo/<era>/<id>_b.ogg        a line with a softened `bleep` text
#   audio/vo_beep/<era>/<id>.ogg     a line whose text holds a word of tools/film/stars.json
# FLAT: the lines are any objects with `id` and `text` inside the file (encounters, evenings),
# not a map of event -> array; an evening entry's spoken remark (`bg` with `bg_voice`) is
# recorded too, as audio/vo/<era>/<id>_bg.ogg.
set(BURY_VOICE_SPLIT ${CMAKE_CURRENT_LIST_DIR}/voice_split.py)
set(BURY_VOICE_RENDER ${CMAKE_CURRENT_LIST_DIR}/voice_render.py)
set(BURY_VOICE_STRESS ${CMAKE_CURRENT_LIST_DIR}/voice_stress.json)
set(BURY_VOICE_STARS ${PROJECT_SOURCE_DIR}/res/tools/film/stars.json)

function(bury_add_voice_lines name lines era)
  cmake_parse_arguments(ARG "FLAT" "" "" ${ARGN})
  set(_specs ${CMAKE_CURRENT_BINARY_DIR}/voice/${name})
  set(_flat "")
  if(ARG_FLAT)
    set(_flat --flat)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${lines} ${BURY_VOICE_STARS} ${BURY_VOICE_STRESS} ${BURY_VOICE_SPLIT})
  execute_process(
    COMMAND python3 ${BURY_VOICE_SPLIT} --lines ${lines} --stars ${BURY_VOICE_STARS}
            --stress ${BURY_VOICE_STRESS} --out ${_specs} ${_flat}
    OUTPUT_VARIABLE _entries ERROR_VARIABLE _err RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(WARNING "voice lines ${name}: cannot read ${lines}: ${_err}")
    return()
  endif()
  if(_err)
    message(WARNING "voice lines ${name}: ${_err}")
  endif()
  set(_vo ${BURY_RES_DIR}/audio/vo/${era})
  set(_beep ${BURY_RES_DIR}/audio/vo_beep/${era})
  foreach(_entry ${_entries})
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _id)
    list(GET _parts 1 _kinds)
    set(_outs ${_vo}/${_id}.ogg)
    set(_args --plain ${_vo}/${_id}.ogg)
    if(_kinds MATCHES "b")
      list(APPEND _outs ${_vo}/${_id}_b.ogg)
      list(APPEND _args --bleeped ${_vo}/${_id}_b.ogg)
    endif()
    if(_kinds MATCHES "s")
      list(APPEND _outs ${_beep}/${_id}.ogg)
      list(APPEND _args --starred ${_beep}/${_id}.ogg)
    endif()
    bury_add_resource_step(vo_${name}_${_id}
      OUTPUTS ${_outs}
      DEPENDS ${_specs}/${_id}.json ${BURY_VOICE_RENDER}
      STEPS
        COMMAND python3 ${BURY_VOICE_RENDER} --recipe ${_specs}/${_id}.json
                --tmp ${CMAKE_CURRENT_BINARY_DIR}/voice_tmp ${_args})
  endforeach()
endfunction()
