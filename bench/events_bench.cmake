# Event capture under load (included by bench/CMakeLists.txt): the library's
# UDP capture fed by tolva-sim over loopback.
add_executable(events_capture_bench events_capture_bench.cpp)
target_link_libraries(events_capture_bench PRIVATE tolva64 tvlink64 tolva_sim_core
                                                   benchmark::benchmark)
target_include_directories(events_capture_bench PRIVATE ${PROJECT_SOURCE_DIR}/include)
tolva_warnings(events_capture_bench)
add_dependencies(bench events_capture_bench)
