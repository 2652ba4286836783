# Reading logs end to end (included by bench/CMakeLists.txt): the library
# against tolva-sim over loopback, beside a plain socket.
add_executable(logs_read_bench logs_read_bench.cpp)
target_link_libraries(logs_read_bench PRIVATE tolva64 tvlink64 tolva_sim_core benchmark::benchmark)
target_include_directories(logs_read_bench PRIVATE ${PROJECT_SOURCE_DIR}/include)
tolva_warnings(logs_read_bench)
add_dependencies(bench logs_read_bench)
