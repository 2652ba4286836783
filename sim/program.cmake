# The tolva-sim program (native Linux), included by sim/CMakeLists.txt.

# Starting tolva-sim as a child process: for tolvactl and tests, no other deps.
add_library(tolva_sim_launcher STATIC src/sim_process.cpp)
target_include_directories(tolva_sim_launcher PUBLIC include)
target_link_libraries(tolva_sim_launcher PUBLIC tolva_sim_ready_line)
tolva_warnings(tolva_sim_launcher)

find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)  # base64 of credential data
find_package(PNG REQUIRED)  # tagged-text pictures and the glyph names a terminal holds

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

add_library(tolva_sim_core STATIC
  src/admin_state.cpp
  src/admin_terminal.cpp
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
                                     PRIVATE tolva_cli11 Threads::Threads OpenSSL::Crypto PNG::PNG)
tolva_warnings(tolva_sim_core)

add_executable(tolva-sim src/main.cpp)
target_link_libraries(tolva-sim PRIVATE tolva_sim_core Threads::Threads)
# Beside tolvactl, which looks for it there.
set_target_properties(tolva-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
tolva_warnings(tolva-sim)

if(TOLVA_BUILD_TESTS)
  add_subdirectory(tests)
endif()
