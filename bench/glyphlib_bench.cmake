# The glyph library's benchmark (included by bench/CMakeLists.txt).
add_executable(glyphlib_bench glyphlib_bench.cpp)
target_link_libraries(glyphlib_bench PRIVATE glyphlib64 benchmark::benchmark)
tolva_warnings(glyphlib_bench)
add_dependencies(bench glyphlib_bench)
