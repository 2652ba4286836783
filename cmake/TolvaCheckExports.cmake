# The binary half of an export check, for the libraries hosts load by
# ordinal (run with cmake -P by each library's check_exports.cmake, which
# first reads its header and .def): on Windows (objdump -p) the DLL exports
# exactly the expected ordinals, no name, and imports only the Windows system
# DLLs listed; on Linux (nm -D) the .so exports exactly the declared names.
#   LIBRARY, TOOL, WINDOWS: as the test passes them
#   DLL, SO: the library's file names, for messages
#   DECLARED: the names the header declares, sorted
#   ORDINALS: the expected ordinals, in natural order
#   NAME_PATTERN: what an exported name would contain
#   SYSTEM_DLLS: the DLLs it may import, as a regex alternation
function(tolva_check_binary_exports)
  cmake_parse_arguments(arg "" "DLL;SO;NAME_PATTERN;SYSTEM_DLLS" "DECLARED;ORDINALS" ${ARGN})
  if(WINDOWS)
    execute_process(COMMAND ${TOOL} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}")
    endif()
    string(REGEX MATCHALL "\\+base\\[ *[0-9]+\\]" slots "${dump}")
    set(exported)
    foreach(slot IN LISTS slots)
      string(REGEX REPLACE "[^0-9]" "" ordinal "${slot}")
      list(APPEND exported ${ordinal})
    endforeach()
    list(SORT exported COMPARE NATURAL)
    if(NOT exported STREQUAL arg_ORDINALS)
      message(FATAL_ERROR "${arg_DLL} exports ordinals: ${exported}")
    endif()
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]*\n)" names "${dump}")
    if(CMAKE_MATCH_1 MATCHES "${arg_NAME_PATTERN}|\\[")
      message(FATAL_ERROR "${arg_DLL} exports names: ${CMAKE_MATCH_1}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
    foreach(i IN LISTS imports)
      string(REGEX REPLACE "DLL Name: " "" dll "${i}")
      string(TOLOWER "${dll}" dll)
      if(NOT dll MATCHES "^(${arg_SYSTEM_DLLS})\\.dll$")
        message(FATAL_ERROR "${arg_DLL} needs ${dll}, not a Windows system DLL")
      endif()
    endforeach()
    message(STATUS "${arg_DLL} exports ordinals ${exported} only; imports ${imports}")
    return()
  endif()

  execute_process(COMMAND ${TOOL} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE nm_out
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" lines "${nm_out}")
  set(exported)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
    list(APPEND exported ${name})
  endforeach()
  list(SORT exported)
  if(NOT exported STREQUAL arg_DECLARED)
    message(FATAL_ERROR "exported: ${exported}\ndeclared: ${arg_DECLARED}")
  endif()
  list(LENGTH arg_DECLARED count)
  message(STATUS "${arg_SO} exports the ${count} operations of its header and nothing else")
endfunction()
