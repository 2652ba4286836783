# Tests of the Windows build run under wine64, each in the build's own prefix.
# wine creates a prefix on first use; two programs starting together in an
# empty one race over it ("chdir to /tmp/wine-.../server-...: No such file"),
# so one setup test creates it and starts the prefix's wine server, which
# every Windows test requires first; a cleanup test ends the server
# (cmake/wine-server.sh).
if(WIN32)
  # The end-to-end tests start the native tolva-sim under wine: the linux
  # preset's, which also serves their serial cases on pseudo-terminals.
  set(TOLVA_NATIVE_SIM ${PROJECT_SOURCE_DIR}/build/linux/bin/tolva-sim CACHE FILEPATH
      "the native tolva-sim the Windows tests start")
  set(TOLVA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME wine_prefix
           COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${TOLVA_WINE_PREFIX} WINEDEBUG=-all
                   ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh start)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
  add_test(NAME wine_server_stop
           COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${TOLVA_WINE_PREFIX}
                   ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh stop)
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 60)
endif()

# Runs each named test under wine in the build's prefix, after the prefix
# exists. Does nothing on the native build.
function(tolva_wine_test)
  if(NOT WIN32)
    return()
  endif()
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                 "WINEPREFIX=${TOLVA_WINE_PREFIX}" "WINEDEBUG=-all")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
  endforeach()
endfunction()

# On Windows: test <target> of a library hosts load (the transport, the
# glyph library) with the runtime linked in and WINEPATH naming the folder
# of <library>'s DLL, under wine. Does nothing more on Linux. The tests that
# run the program, when not one named <target>, follow the library.
function(tolva_library_wine_test target library)
  set(tests ${ARGN})
  if(NOT tests)
    set(tests ${target})
  endif()
  if(WIN32)
    target_link_options(${target} PRIVATE ${TOLVA_STATIC_RUNTIME})
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT
                 "WINEPATH=$<TARGET_FILE_DIR:${library}>")
  endif()
  tolva_wine_test(${tests})
endfunction()

# Adds the tests that run program <target> with the arguments after <shards>
# and sets <out> to their names: one test named <target>, or with <shards>
# n, n tests <target>_shard<i>, each running its share of the cases.
function(tolva_sharded_tests out target shards)
  if(NOT shards)
    add_test(NAME ${target} COMMAND ${target} ${ARGN})
    set(${out} ${target} PARENT_SCOPE)
    return()
  endif()
  set(names)
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${target}_shard${index} COMMAND ${target} ${ARGN})
    set_property(TEST ${target}_shard${index} PROPERTY ENVIRONMENT
                 "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
    list(APPEND names ${target}_shard${index})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# A test program of such a library: five minutes at the most, our warnings.
# SHARDS n: as for tolva_add_test.
function(tolva_library_test target library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SHARDS" "")
  tolva_sharded_tests(tests ${target} "${arg_SHARDS}")
  set_tests_properties(${tests} PROPERTIES TIMEOUT 300)
  tolva_warnings(${target})
  tolva_library_wine_test(${target} ${library} ${tests})
endfunction()

# The public header of <library> compiled from C (<source>), strictly.
function(tolva_header_c_test target source library)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${library})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  add_test(NAME ${target} COMMAND ${target})
  tolva_library_wine_test(${target} ${library})
endfunction()

# Test <name>: the built <library> exports what <header> and <def> say and
# nothing else, by the library's own check_exports.cmake beside the caller
# (nm on Linux, objdump on the Windows build).
function(tolva_exports_test name library header def)
  if(WIN32)
    set(tool x86_64-w64-mingw32-objdump)
  else()
    set(tool nm)
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${library}> -DTOOL=${tool}
                   -DWINDOWS=${WIN32} -DHEADER=${header} -DDEF=${def}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.cmake)
endfunction()
