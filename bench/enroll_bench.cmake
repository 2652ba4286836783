# Enrollment end to end (included by bench/CMakeLists.txt): the user list and
# credential round trips against tolva-sim over loopback, beside a plain socket.
add_executable(enroll_bench enroll_bench.cpp)
target_link_libraries(enroll_bench PRIVATE tolva64 tvlink64 tolva_sim_core benchmark::benchmark)
target_include_directories(enroll_bench PRIVATE ${PROJECT_SOURCE_DIR}/include)
tolva_warnings(enroll_bench)
add_dependencies(bench enroll_bench)
