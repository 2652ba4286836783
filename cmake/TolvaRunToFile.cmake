# cmake -DOUTPUT=FILE -DXDG=TEXT -P TolvaRunToFile.cmake -- PROGRAM ARGS...:
# runs the program and writes its standard output to FILE (made complete, by
# rename), with XDG_CONFIG_HOME set to TEXT so that no path of the machine
# that builds ends up in what it prints.
set(command)
set(take OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(take)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(take ON)
  endif()
endforeach()
set(ENV{XDG_CONFIG_HOME} "${XDG}")
execute_process(COMMAND ${command} OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${command}: ${result}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
