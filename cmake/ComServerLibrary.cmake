# com_server_library: one way to build a component library (and a resource module) so that it
# exports only what its version script names.
#
#   com_server_library(<name> [MODULE] [NO_RUNTIME] SOURCES <file>... MAP <version script>
#                      [LINK <target>...] [OUTPUT_NAME <name>] [OUTPUT_DIRECTORY <dir>])
#
# SHARED by default; MODULE for a library only ever loaded with dlopen (a probe build, a resource
# module). Hidden visibility hides what the sources declare; the version script also hides what
# visibility cannot (vtables of the runtime's inline classes, local statics of standard library
# templates) and --exclude-libs what the static parts bring in. --no-undefined makes a missing
# symbol a link error rather than a failure when a client loads the library. Every component
# library links the runtime, platform_com, which must stay one per process; NO_RUNTIME is for a
# resource module, which only hands over data.
function(com_server_library name)
  cmake_parse_arguments(CSL "MODULE;NO_RUNTIME" "MAP;OUTPUT_NAME;OUTPUT_DIRECTORY" "SOURCES;LINK" ${ARGN})
  if(NOT CSL_SOURCES OR NOT CSL_MAP)
    message(FATAL_ERROR "com_server_library(${name}): SOURCES and MAP are required")
  endif()
  if(CSL_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "com_server_library(${name}): unknown arguments ${CSL_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH CSL_MAP BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)

  if(CSL_MODULE)
    add_library(${name} MODULE ${CSL_SOURCES})
  else()
    add_library(${name} SHARED ${CSL_SOURCES})
  endif()
  set_target_properties(${name} PROPERTIES
    AUTOMOC OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(DEFINED CSL_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${CSL_OUTPUT_NAME})
  endif()
  if(DEFINED CSL_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CSL_OUTPUT_DIRECTORY})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL -Wl,--version-script=${CSL_MAP})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CSL_MAP})
  target_link_libraries(${name} PRIVATE ${CSL_LINK})
  if(NOT CSL_NO_RUNTIME)
    target_link_libraries(${name} PRIVATE platform_com)
  endif()
endfunction()
