# A libFuzzer program run as a test: a short, bounded run from its kept
# corpus (never written to; tests/fuzz/run_fuzz.sh), with its dictionary
# where the input has keywords, leaks checked at the end.
#
#   tolva_fuzz_test(NAME name PROGRAM path CORPUS folder [DICTIONARY file])
set(TOLVA_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs in the tests")

function(tolva_fuzz_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;PROGRAM;CORPUS;DICTIONARY" "")
  set(dictionary "")
  if(arg_DICTIONARY AND EXISTS ${arg_DICTIONARY})
    set(dictionary ${arg_DICTIONARY})
  endif()
  add_test(NAME ${arg_NAME}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${arg_PROGRAM} ${arg_CORPUS}
            ${TOLVA_FUZZ_SECONDS} ${dictionary})
  set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT 120)
endfunction()
