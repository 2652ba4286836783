# The platform layer, included by src/CMakeLists.txt. Sets
#   TOLVA_PLATFORM_SOURCES  the .cpp files for this platform
#   TOLVA_PLATFORM_LIBS     the system libraries they need
# On Linux the COM services (linux/*.cpp) define the exported Sys*/Variant*/
# SafeArray* functions; iconv comes with glibc.
set(_tolva_platform_dir ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  set(TOLVA_PLATFORM_SOURCES
      ${_tolva_platform_dir}/bstr_windows.cpp
      ${_tolva_platform_dir}/codepage_windows.cpp)
  set(TOLVA_PLATFORM_LIBS oleaut32)
else()
  set(TOLVA_PLATFORM_SOURCES
      ${_tolva_platform_dir}/linux/bstr.cpp
      ${_tolva_platform_dir}/linux/variant.cpp
      ${_tolva_platform_dir}/linux/safearray.cpp
      ${_tolva_platform_dir}/bstr_linux.cpp
      ${_tolva_platform_dir}/codepage_linux.cpp)
  set(TOLVA_PLATFORM_LIBS "")
endif()
unset(_tolva_platform_dir)
