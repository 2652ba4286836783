# The library's side of a link to a terminal: the adapter over TVLINK64,
# connecting, identifying, disconnecting, and the command exchange.
tolva_sources(connection
  address_text.cpp
  connect_p2p.cpp
  connect_serial.cpp
  connect_tcpip.cpp
  disconnect.cpp
  exchange.cpp
  identify_device.cpp
  power_on_all_device.cpp
  set_machine_type.cpp
  set_transeive_callback.cpp
  tvlink_adapter.cpp)
