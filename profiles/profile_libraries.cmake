# The finder and the pane built again over another profile than the build's own: for a pane of
# that profile beside the build's (pane/CMakeLists.txt) and for the tests over the edge cases'
# profile (tests/profiles/). Call after read_profile.cmake has set the PROFILE_* values.

# The sources of target, as paths, without the profile's own generated files.
function(installpane_sources_of target out)
  get_target_property(listed ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(paths)
  foreach(source IN LISTS listed)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
    if(NOT path MATCHES "/generated/")
      list(APPEND paths ${path})
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# finder_<suffix> and pane_<suffix>: the same sources as finder and pane, with the constants and
# names of the profile read last, made into generated/<suffix>/ of the build folder.
function(installpane_profile_libraries suffix)
  set(generated ${PROJECT_BINARY_DIR}/generated/${suffix})
  configure_file(${PROJECT_SOURCE_DIR}/finder/profile.cpp.in ${generated}/finder/profile.cpp @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/finder/profile_names.h.in
    ${generated}/finder/profile_names.h @ONLY)

  installpane_sources_of(finder finder_sources)
  add_library(finder_${suffix} STATIC ${generated}/finder/profile.cpp ${finder_sources})
  target_include_directories(finder_${suffix} PUBLIC ${PROJECT_SOURCE_DIR} ${generated})
  target_link_libraries(finder_${suffix} PUBLIC platform)

  installpane_sources_of(pane pane_sources)
  add_library(pane_${suffix} STATIC ${pane_sources})
  target_link_libraries(pane_${suffix} PUBLIC finder_${suffix} platform)
endfunction()
