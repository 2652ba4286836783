# Tests of the Windows build run under wine64, each in the build's own prefix.
# wine creates a prefix on first use; two programs starting together in an
# empty one race over it ("chdir to /tmp/wine-.../server-...: No such file"),
# so one setup test creates it and every Windows test requires that first.
if(WIN32)
  set(TOLVA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME wine_prefix
           COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${TOLVA_WINE_PREFIX} WINEDEBUG=-all
                   ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh wineboot --init)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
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
