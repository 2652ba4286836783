# Holds the built library against glyphlib.h and GLYPHLIB64.def:
# - glyphlib.h declares the eight operations, each with its ordinal in
#   brackets, and the .def lists the same ones with the same ordinals, NONAME;
# - Linux (nm -D): libglyphlib64.so exports exactly those names;
# - Windows (objdump -p): GLYPHLIB64.dll exports ordinals 1-8 and no name,
#   and imports only Windows system DLLs.
file(READ ${HEADER} header)
# Each declaration follows the comment that gives its ordinal in brackets.
string(REGEX MATCHALL "GLYPHLIB_API [a-z0-9_]+ Glyph[A-Za-z]+" decls "${header}")
string(REGEX MATCHALL "/\\* \\[[0-9]+\\]" marks "${header}")
set(declared)
set(declared_pairs)
foreach(d m IN ZIP_LISTS decls marks)
  string(REGEX REPLACE ".* (Glyph[A-Za-z]+)$" "\\1" name "${d}")
  string(REGEX REPLACE "[^0-9]" "" ordinal "${m}")
  list(APPEND declared ${name})
  list(APPEND declared_pairs "${name}@${ordinal}")
endforeach()
list(SORT declared)
list(SORT declared_pairs)
list(LENGTH declared count)
if(NOT count EQUAL 8)
  message(FATAL_ERROR "glyphlib.h declares ${count} operations, not 8: ${declared}")
endif()

file(READ ${DEF} def)
string(REGEX MATCHALL "(Glyph[A-Za-z]+) @([0-9]+) NONAME" entries "${def}")
set(listed_pairs)
set(ordinals)
foreach(e IN LISTS entries)
  string(REGEX REPLACE " @([0-9]+) NONAME" "@\\1" pair "${e}")
  string(REGEX REPLACE ".* @([0-9]+) NONAME" "\\1" ordinal "${e}")
  list(APPEND listed_pairs ${pair})
  list(APPEND ordinals ${ordinal})
endforeach()
list(SORT listed_pairs)
if(NOT listed_pairs STREQUAL declared_pairs)
  message(FATAL_ERROR "GLYPHLIB64.def lists: ${listed_pairs}\nglyphlib.h: ${declared_pairs}")
endif()
list(SORT ordinals COMPARE NATURAL)
set(expected_ordinals 1 2 3 4 5 6 7 8)
if(NOT ordinals STREQUAL expected_ordinals)
  message(FATAL_ERROR "GLYPHLIB64.def ordinals: ${ordinals}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TolvaCheckExports.cmake)
tolva_check_binary_exports(DLL GLYPHLIB64.dll SO libglyphlib64.so NAME_PATTERN "Glyph"
                           SYSTEM_DLLS "kernel32|msvcrt|user32|gdi32|usp10|ole32|oleaut32|advapi32"
                           DECLARED ${declared} ORDINALS ${expected_ordinals})
