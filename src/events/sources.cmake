# Events and discovery: event capture over UDP and serial lines, and the
# terminal address lookup.
tolva_sources(events
  capture_control.cpp
  capture_run.cpp
  capture_settings.cpp
  event_frame.cpp
  get_event_counts.cpp
  get_machine_ip.cpp
  host_name.cpp
  serial_capture.cpp
  serial_frame_assembler.cpp
  start_event_capture.cpp
  stop_event_capture.cpp
  udp_capture.cpp)
