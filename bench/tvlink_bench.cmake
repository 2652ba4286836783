# The transport's benchmark (included by bench/CMakeLists.txt).
add_executable(tvlink_bench tvlink_bench.cpp)
target_link_libraries(tvlink_bench PRIVATE tvlink64 tvlink_terminal benchmark::benchmark)
tolva_warnings(tvlink_bench)
add_dependencies(bench tvlink_bench)
