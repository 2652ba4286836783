# The fuzz targets as programs of every build with tests, GCC and the
# sanitizer builds and the Windows one included: the target's own source
# with replay_main.cpp in place of libFuzzer, linked with the library's code
# as the build made it. Each is a test replaying its kept corpus
# (corpus/<folder>/), so that an input kept there after a crash is caught by
# every build, not only by the fuzz runs.
function(tolva_fuzz_replay name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LIBRARIES")
  set(program ${name}_replay)
  add_executable(${program} ${name}.cpp replay_main.cpp ${arg_SOURCES})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${program} PRIVATE ${arg_LIBRARIES} tolva_core)
  tolva_warnings(${program})
  tolva_add_test(${program} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${folder})
endfunction()

# The session plays its terminal through fuzz_transport.cpp, which defines
# the transport's functions itself; the others never reach the transport but
# link with it, as pieces of the library they pull in refer to it.
tolva_fuzz_replay(session_fuzz session_fuzz
  SOURCES fuzz_transport.cpp ${PROJECT_SOURCE_DIR}/tests/robustness/export_calls.cpp)
tolva_fuzz_replay(log_decoders_fuzz log_decoders_fuzz LIBRARIES tvlink64)
tolva_fuzz_replay(events_frame_fuzz events LIBRARIES tvlink64)
# Linux only: on Windows a reader whose field cannot be delivered leaves as
# the structured exception 0x84440001 (docs/xml.md), which this target,
# written for the Linux status, does not catch; the Windows readers' own
# tests catch it (tests/xml).
if(NOT WIN32)
  tolva_fuzz_replay(xml_fields_fuzz xml_fields LIBRARIES tvlink64)
endif()
tolva_fuzz_replay(xml_response_fuzz xml_response LIBRARIES tvlink64)
