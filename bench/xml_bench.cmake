# The tagged-text helpers on a 512 KiB text (included by bench/CMakeLists.txt).
add_executable(xml_bench xml_bench.cpp)
target_link_libraries(xml_bench PRIVATE tolva64 tvlink64 benchmark::benchmark)
target_include_directories(xml_bench PRIVATE ${PROJECT_SOURCE_DIR}/include)
tolva_warnings(xml_bench)
add_dependencies(bench xml_bench)
