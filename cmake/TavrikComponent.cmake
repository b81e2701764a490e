# tavrik_add_component(<target>
#                      SOURCES <source>...
#                      [LAYOUTS <file>...]
#                      [PICTURES <file>...]
#                      [DESTINATION <folder>])
#
# A component library on Tavrik::ui: a shared library that exports its four entry points
# (DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer) and nothing
# else, so that two components in one frame never bind to each other's code and the edit
# model stays the component's own. Its layout descriptions and pictures are read from the
# library's folder, so they are copied beside the built library and installed beside the
# installed one. A file of the current source folder keeps its path below it
# (pictures/node.png stays pictures/node.png, as a layout's relative imagePath names it);
# a file from elsewhere goes in by its name.
#
# DESTINATION is the component's folder when installed, relative to the install prefix or
# absolute; by default <libdir>/tavrik/<target>. The library finds libtavrik_ui.so by an
# absolute run path to the folder it was found in, which serves the build tree and the
# installed component alike; none when that folder is one the loader searches anyway.
include_guard(GLOBAL)
include(GNUInstallDirs)

# The package's folder is lib/cmake/Tavrik, below the library folder.
cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_LIST_DIR NORMALIZE OUTPUT_VARIABLE _tavrik_package_dir)
cmake_path(GET _tavrik_package_dir PARENT_PATH _tavrik_library_dir)
cmake_path(GET _tavrik_library_dir PARENT_PATH _tavrik_library_dir)
set(TAVRIK_COMPONENT_VERSION_SCRIPT "${_tavrik_package_dir}/TavrikComponent.map")
set(TAVRIK_LIBRARY_DIR "${_tavrik_library_dir}")
unset(_tavrik_package_dir)
unset(_tavrik_library_dir)

function(tavrik_add_component target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION" "SOURCES;LAYOUTS;PICTURES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavrik_add_component: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "tavrik_add_component: ${target} has no SOURCES")
  endif()
  if(NOT arg_DESTINATION)
    set(arg_DESTINATION "${CMAKE_INSTALL_LIBDIR}/tavrik/${target}")
  endif()

  add_library(${target} SHARED ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE Tavrik::ui)
  # Hidden code is bound inside the library at link time; the version script then keeps
  # out of the dynamic symbol table what a header still declares visible (the module
  # accessor of TAVRIK_COMPONENT among them).
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${TAVRIK_COMPONENT_VERSION_SCRIPT}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${TAVRIK_COMPONENT_VERSION_SCRIPT}")

  # One run path for the build tree and the install: CMake's build run path would be padded
  # with an empty entry, which the loader takes for the current folder.
  set_property(TARGET ${target} PROPERTY BUILD_WITH_INSTALL_RPATH ON)
  if(NOT TAVRIK_LIBRARY_DIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES AND
     NOT TAVRIK_LIBRARY_DIR IN_LIST CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES)
    set_property(TARGET ${target} APPEND PROPERTY INSTALL_RPATH "${TAVRIK_LIBRARY_DIR}")
  endif()

  # Beside the built library: its output folder, with the configuration's own below it
  # where the generator makes one.
  get_target_property(built_dir ${target} LIBRARY_OUTPUT_DIRECTORY)
  if(NOT built_dir)
    set(built_dir "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config AND NOT built_dir MATCHES "\\$<")
    string(APPEND built_dir "/$<CONFIG>")
  endif()
  set(copies "")
  foreach(file IN LISTS arg_LAYOUTS arg_PICTURES)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
      OUTPUT_VARIABLE source)
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${source}" NORMALIZE inside)
    if(inside)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
        OUTPUT_VARIABLE name)
    else()
      cmake_path(GET source FILENAME name)
    endif()
    cmake_path(GET name PARENT_PATH folder)
    add_custom_command(OUTPUT "${built_dir}/${name}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${built_dir}/${name}"
      DEPENDS "${source}" COMMENT "Copying ${name} beside ${target}" VERBATIM)
    list(APPEND copies "${built_dir}/${name}")
    install(FILES "${source}" DESTINATION "${arg_DESTINATION}/${folder}")
  endforeach()
  if(copies)
    add_custom_target(${target}_files DEPENDS ${copies})
    add_dependencies(${target} ${target}_files)
  endif()

  install(TARGETS ${target} LIBRARY DESTINATION "${arg_DESTINATION}")
endfunction()
