# Unity builds for the programs whose files all compile the same large
# header-only libraries (CLI11, nlohmann-json, GoogleTest): GCC generates
# their inline code once per file, which was most of the build's time. The
# files are compiled in batches of 16, each batch one translation unit. The
# shipped libraries build file by file.
# -DTOLVA_UNITY_BUILD=OFF builds every file on its own, which shows a file
# that does not include what it uses.
option(TOLVA_UNITY_BUILD "Build tolvactl, the simulator and the test programs in batches" ON)

function(tolva_unity_build)
  if(NOT TOLVA_UNITY_BUILD)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    if(WIN32)
      # winsock2.h must come before windows.h, which another file of the
      # batch may have included already: such a file compiles on its own.
      get_target_property(sources ${target} SOURCES)
      get_target_property(folder ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
          file(STRINGS ${source} winsock REGEX "#include <winsock2.h>")
          if(winsock)
            set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
