# Third-party libraries, all from Debian packages (see scripts/setup). Each becomes an
# imported target whose headers are SYSTEM, so their warnings never fail our build.
#
# Under Emscripten nothing may be taken from /usr/include as a whole (its libc headers would
# shadow emscripten's), so the header-only libraries are reached through a folder of symlinks.

if(EMSCRIPTEN)
  set(_shim ${CMAKE_BINARY_DIR}/third_party_include)
  file(MAKE_DIRECTORY ${_shim})
  foreach(_entry glm nlohmann stb)
    if(NOT EXISTS ${_shim}/${_entry})
      file(CREATE_LINK /usr/include/${_entry} ${_shim}/${_entry} SYMBOLIC)
    endif()
  endforeach()
  add_library(bury_third_party INTERFACE)
  target_include_directories(bury_third_party SYSTEM INTERFACE ${_shim} ${_shim}/stb)
  target_compile_definitions(bury_third_party INTERFACE GLM_FORCE_RADIANS JSON_NOEXCEPTION)
else()
  find_package(PkgConfig REQUIRED)
  find_package(SDL2 REQUIRED)
  find_package(CURL REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(glm REQUIRED)
  pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
  add_library(bury_third_party INTERFACE)
  target_include_directories(bury_third_party SYSTEM INTERFACE /usr/include/stb)
  target_link_libraries(bury_third_party INTERFACE nlohmann_json::nlohmann_json glm::glm)
  target_compile_definitions(bury_third_party INTERFACE GLM_FORCE_RADIANS)
  # The platform backends only: SDL, GL and curl never reach game code.
  add_library(bury_platform_libs INTERFACE)
  target_link_libraries(bury_platform_libs INTERFACE SDL2::SDL2 PkgConfig::GLESV2 CURL::libcurl)
endif()
