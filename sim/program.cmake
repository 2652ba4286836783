# The tolva-sim program, for Linux and Windows, included by sim/CMakeLists.txt.

# Starting tolva-sim as a child process: for tolvactl and tests, no other deps.
tolva_platform_files(launcher_sources PER_PLATFORM src/sim_process)
add_library(tolva_sim_launcher STATIC ${launcher_sources})
target_include_directories(tolva_sim_launcher PUBLIC include)
target_link_libraries(tolva_sim_launcher PUBLIC tolva_sim_ready_line)
tolva_warnings(tolva_sim_launcher)

find_package(Threads REQUIRED)
if(NOT WIN32)
  find_package(PNG REQUIRED)  # tagged-text pictures and the glyph names a terminal holds
endif()

# Each sim/handlers/<area>.cpp registers its commands through
# TOLVASIM_HANDLERS(<area>); this list calls every one of them.
tolva_registration_list(handler_sources
  GLOB handlers/*.cpp
  TEMPLATE src/handler_areas.h.in
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/handler_areas.h
  DECLARATION "void tolvasim_register_@NAME@(::tolvasim::HandlerRegistry& registry);"
  CALL "tolvasim_register_@NAME@(registry);")
# What the handlers of an area share lives in sim/handlers/<area>/.
file(GLOB handler_support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/handlers/*/*.cpp)
foreach(source ${log_view_sources})
  list(REMOVE_ITEM handler_support_sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
endforeach()
# Their platform parts, <name>_linux.cpp or <name>_windows.cpp, by platform.
list(FILTER handler_support_sources EXCLUDE REGEX "_(linux|windows)\\.cpp$")
tolva_platform_files(handler_platform_sources PER_PLATFORM handlers/names/name_text
                     handlers/tagged_text/text_code)
list(APPEND handler_support_sources ${handler_platform_sources})

tolva_platform_files(core_platform_sources PER_PLATFORM src/event_channel src/grey_png
                     src/stop_signal)
add_library(tolva_sim_core STATIC
  ${core_platform_sources}
  src/admin_state.cpp
  src/admin_terminal.cpp
  src/capture_file.cpp
  src/capture_stream.cpp
  src/event_push.cpp
  src/state.cpp
  src/handlers.cpp
  src/session.cpp
  src/terminal.cpp
  src/options.cpp
  src/test_block.cpp
  src/user_store.cpp
  ${handler_sources}
  ${handler_support_sources})
target_include_directories(tolva_sim_core
  PUBLIC include ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tvlink/include
  PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(tolva_sim_core PUBLIC tolva_json tvlink_terminal
                                            tolva_sim_log_view
                                     PRIVATE tolva_cli11 tolva_base64 Threads::Threads)
if(WIN32)
  target_link_libraries(tolva_sim_core PRIVATE ws2_32)
  target_compile_definitions(tolva_sim_core PRIVATE _POSIX_THREAD_SAFE_FUNCTIONS)  # localtime_r
else()
  target_link_libraries(tolva_sim_core PRIVATE PNG::PNG)
endif()
tolva_warnings(tolva_sim_core)
tolva_unity_build(tolva_sim_core)

add_executable(tolva-sim src/main.cpp)
target_link_libraries(tolva-sim PRIVATE tolva_sim_core Threads::Threads)
# Beside tolvactl, which looks for it there.
set_target_properties(tolva-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
tolva_warnings(tolva-sim)
if(WIN32)
  target_link_options(tolva-sim PRIVATE ${TOLVA_STATIC_RUNTIME})
endif()

# The simulator's own tests run natively; the Windows build's tolvactl tests
# run the Windows program.
if(TOLVA_BUILD_TESTS AND NOT WIN32)
  add_subdirectory(tests)
endif()
