# Unity builds for the programs whose files all compile the same large
# header-only libraries (CLI11, nlohmann-json, GoogleTest): GCC generates
# their inline code once per file, which was most of the build's time. The
# files are compiled in batches of 16, each batch one translation unit. The
# shipped libraries build file by file.
# -DTOLVA_UNITY_BUILD=OFF builds every file on its own, which shows a file
# that does not include what it uses.
option(TOLVA_UNITY_BUILD "Build tolvactl, the simulator and the test programs in batches" ON)

function(tolva_unity_build)
  if(TOLVA_UNITY_BUILD)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()
