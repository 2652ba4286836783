# The libraries hosts load (TOLVA64 aside, which has its own exports and
# table): on Windows <DLL>.dll exporting by ordinal only, from <def>, with
# the runtime linked in so that the DLL needs nothing beside it but Windows
# system DLLs; on Linux lib<so>.so exporting what <map> lists, versioned as
# tolva_library_version says.
function(tolva_host_library target dll so def map)
  if(WIN32)
    target_sources(${target} PRIVATE ${def})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${dll} PREFIX "")
    target_link_options(${target} PRIVATE ${TOLVA_STATIC_RUNTIME})
  else()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${so})
    target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
  tolva_library_version(${target})
endfunction()

# On Linux the file is lib<name>.so.N.M.P with the SONAME lib<name>.so.N (N
# the project's major version, raised whenever an export changes
# incompatibly) and lib<name>.so a link to it for linkers; stand-ins built
# under a library's name (the tests' fakes) take the same, so that what
# links against the real one loads them. Windows DLL names carry no version.
function(tolva_library_version target)
  if(NOT WIN32)
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION}
                                               SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
endfunction()

# Windows looks for a program's DLLs beside it first: after <target> is
# built, copies the files of the library targets given into <dir>. Does
# nothing on Linux.
function(tolva_copy_dlls_beside target dir)
  if(WIN32)
    set(files)
    foreach(library IN LISTS ARGN)
      list(APPEND files $<TARGET_FILE:${library}>)
    endforeach()
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} ${dir})
  endif()
endfunction()
