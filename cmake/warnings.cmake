# Warnings and sanitizers for our own targets; third-party headers come in as SYSTEM.
add_library(bury_flags INTERFACE)
target_compile_options(bury_flags INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 at -O3 reports std::string concatenation as overlapping memcpy (a known false positive).
  target_compile_options(bury_flags INTERFACE -Wno-restrict)
endif()
if(BURY_WERROR)
  target_compile_options(bury_flags INTERFACE -Werror)
endif()
if(EMSCRIPTEN)
  # Exceptions stay off on the web: every expected failure takes a non-throwing path.
  target_compile_options(bury_flags INTERFACE -fno-exceptions)
endif()
if(BURY_SANITIZE)
  target_compile_options(bury_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(bury_flags INTERFACE -fsanitize=address,undefined)
endif()
if(BURY_FUZZ)
  # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  target_compile_options(bury_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(bury_flags INTERFACE -fsanitize=address,undefined)
endif()

# bury_target_defaults(<target>): our flags and the repository root as the include root.
function(bury_target_defaults target)
  target_link_libraries(${target} PRIVATE bury_flags)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
