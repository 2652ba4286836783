# Events and discovery: event capture over UDP and serial lines, and the
# terminal address lookup.
tolva_sources(events
  capture_run.cpp
  capture_settings.cpp
  event_capture.cpp
  event_frame.cpp
  host_name.cpp
  machine_address.cpp
  serial_capture.cpp
  serial_frame_assembler.cpp
  udp_capture.cpp)
