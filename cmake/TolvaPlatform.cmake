# One platform split for the whole tree: <thing>.h beside <thing>_linux.cpp
# and <thing>_windows.cpp, of which the build's platform compiles one, and no
# #ifdef around whole files. TOLVA_PLATFORM is the name in those files.
if(WIN32)
  set(TOLVA_PLATFORM windows)
else()
  set(TOLVA_PLATFORM linux)
endif()

# The one place that picks them:
#
#   tolva_platform_files(<variable> <file>... [PER_PLATFORM <thing>...]
#                        [LINUX_ONLY <thing>...])
#
# sets <variable> to the files, then <thing>_${TOLVA_PLATFORM}.cpp for each
# PER_PLATFORM thing and, on Linux, <thing>_linux.cpp for each LINUX_ONLY
# thing (one that Windows itself provides, or that exists on Linux alone:
# a pseudo-terminal listener).
function(tolva_platform_files variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PER_PLATFORM;LINUX_ONLY")
  set(files ${arg_UNPARSED_ARGUMENTS})
  foreach(thing IN LISTS arg_PER_PLATFORM)
    list(APPEND files ${thing}_${TOLVA_PLATFORM}.cpp)
  endforeach()
  if(NOT WIN32)
    foreach(thing IN LISTS arg_LINUX_ONLY)
      list(APPEND files ${thing}_linux.cpp)
    endforeach()
  endif()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# Thread-locals of <target> through TLS descriptors, on Linux x86-64 without
# sanitizers: once a shared library that links <target> is loaded they cost
# about what the static model does, and loading it with dlopen still works.
function(tolva_tls_descriptors target)
  if(NOT WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND TOLVA_SANITIZE STREQUAL "")
    target_compile_options(${target} PRIVATE -mtls-dialect=gnu2)
  endif()
endfunction()
