# The platform layer: what the library needs of the system. bstr,
# critical_section, ... are what the library calls; on Linux the com_* files
# are the library's own BSTR, VARIANT and SAFEARRAY services, exported for
# hosts under the Windows names (on Windows, oleaut32 has them). host_lookup, serial_port and
# udp_socket are what event capture and the address lookup use: the library
# never reaches the transport's own sockets or ports.
tolva_sources(platform
  allocation_gate.cpp settings.cpp
  PER_PLATFORM bstr critical_section debug_output host_lookup local_time mul_div
               peer_library safe_array screen_density serial_port sockets udp_socket
  LINUX_ONLY com_bstr com_variant com_safearray)
# Code pages come from the floor below every program (common/), which the
# glyph library shares.
target_link_libraries(tolva_core PRIVATE tolva_codepage)
if(WIN32)
  target_link_libraries(tolva_core PUBLIC user32 gdi32)  # the desktop's pixels per inch
else()
  target_link_libraries(tolva_core PUBLIC ${CMAKE_DL_LIBS})  # dlopen for the glyph library
endif()
