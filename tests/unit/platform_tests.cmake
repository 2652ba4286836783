# Unit tests of the platform layer, included by tests/CMakeLists.txt. Sets
# TOLVA_PLATFORM_TEST_SOURCES. The tests include "platform/..." headers (src/
# on the include path) and call the hidden tolva::platform functions, so they
# link the platform sources or the library's internal static/object library.
set(_tolva_platform_test_dir ${CMAKE_CURRENT_LIST_DIR})
# The code pages' tests are the floor's (common/tests/).
set(TOLVA_PLATFORM_TEST_SOURCES ${_tolva_platform_test_dir}/platform_bstr_test.cpp)
if(NOT WIN32)
  list(APPEND TOLVA_PLATFORM_TEST_SOURCES
       ${_tolva_platform_test_dir}/platform_com_bstr_test.cpp
       ${_tolva_platform_test_dir}/platform_variant_test.cpp
       ${_tolva_platform_test_dir}/platform_safearray_test.cpp)
endif()
unset(_tolva_platform_test_dir)
