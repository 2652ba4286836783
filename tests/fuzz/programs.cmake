# libFuzzer programs of the fuzz preset, linked with the library's code as
# the preset built it. Each runs from its kept corpus (corpus/<name>/) for a
# bounded time as a test of the preset; a dictionary (<name>.dict) is used
# where the input has keywords.

function(tolva_fuzz_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${name}.cpp ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  tolva_warnings(${name})
  tolva_fuzz_test(NAME ${name} PROGRAM $<TARGET_FILE:${name}>
                  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}
                  DICTIONARY ${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict)
endfunction()

# The library against a terminal the fuzzer plays, over a transport that
# answers from the input.
tolva_fuzz_program(session_fuzz
  SOURCES fuzz_transport.cpp ${PROJECT_SOURCE_DIR}/tests/robustness/export_calls.cpp
  LIBRARIES tolva_core)

tolva_fuzz_program(log_decoders_fuzz LIBRARIES tolva_core)
