# Holds the built library against tvlink.h and TVLINK64.def:
# - tvlink.h declares the fifteen operations, and the .def lists the same
#   ones, each with its ordinal, NONAME;
# - Linux (nm -D): libtvlink64.so exports exactly those names;
# - Windows (objdump -p): TVLINK64.dll exports ordinals 1-13, 15 and 28 and
#   no name, and imports only Windows system DLLs.
file(READ ${HEADER} header)
string(REGEX MATCHALL "TVLINK_API int32_t (tvlink_[a-z0-9_]+)" decls "${header}")
set(declared)
foreach(d IN LISTS decls)
  string(REGEX REPLACE "TVLINK_API int32_t " "" name "${d}")
  list(APPEND declared ${name})
endforeach()
list(SORT declared)
list(LENGTH declared count)
if(NOT count EQUAL 15)
  message(FATAL_ERROR "tvlink.h declares ${count} operations, not 15: ${declared}")
endif()

file(READ ${DEF} def)
string(REGEX MATCHALL "(tvlink_[a-z0-9_]+) @([0-9]+) NONAME" entries "${def}")
set(listed)
set(ordinals)
foreach(e IN LISTS entries)
  string(REGEX REPLACE " @.*" "" name "${e}")
  string(REGEX REPLACE ".* @([0-9]+) NONAME" "\\1" ordinal "${e}")
  list(APPEND listed ${name})
  list(APPEND ordinals ${ordinal})
endforeach()
list(SORT listed)
if(NOT listed STREQUAL declared)
  message(FATAL_ERROR "TVLINK64.def lists: ${listed}\ndeclared: ${declared}")
endif()
list(SORT ordinals COMPARE NATURAL)
set(expected_ordinals 1 2 3 4 5 6 7 8 9 10 11 12 13 15 28)
if(NOT ordinals STREQUAL expected_ordinals)
  message(FATAL_ERROR "TVLINK64.def ordinals: ${ordinals}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TolvaCheckExports.cmake)
tolva_check_binary_exports(DLL TVLINK64.dll SO libtvlink64.so NAME_PATTERN "tvlink_"
                           SYSTEM_DLLS "kernel32|msvcrt|ws2_32|bcrypt|advapi32|user32"
                           DECLARED ${declared} ORDINALS ${expected_ordinals})
