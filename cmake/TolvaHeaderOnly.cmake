# CLI11, nlohmann-json and toml++, the header-only libraries, as the targets
# tolva_cli11, tolva_json and tolva_toml for every target that uses them. The cross build
# cannot find the host's packages, so it sees their header folders through
# links, made here and nowhere else.
add_library(tolva_cli11 INTERFACE)
add_library(tolva_json INTERFACE)
add_library(tolva_toml INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${host_headers})
  foreach(folder CLI nlohmann toml++)
    file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(tolva_cli11 SYSTEM INTERFACE ${host_headers})
  target_include_directories(tolva_json SYSTEM INTERFACE ${host_headers})
  target_include_directories(tolva_toml SYSTEM INTERFACE ${host_headers})
  unset(host_headers)
else()
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(tolva_cli11 INTERFACE CLI11::CLI11)
  target_link_libraries(tolva_json INTERFACE nlohmann_json::nlohmann_json)
  # toml++ is used header-only, from /usr/include.
endif()
