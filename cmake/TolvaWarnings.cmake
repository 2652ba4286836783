# Warnings for our own targets only; third-party code (GoogleTest) keeps its own flags.
function(tolva_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wcast-align -Wnon-virtual-dtor)
  if(TOLVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
