# The library's side of a link to a terminal: the adapter over TVLINK64,
# connecting, identifying, disconnecting, the command exchange, and what a
# host learns of a link beyond that: the link hooks, the words of a relay
# report and the transport's address policy.
tolva_sources(connection
  address_text.cpp
  check_address.cpp
  connect_p2p.cpp
  connect_serial.cpp
  connect_tcpip.cpp
  disconnect.cpp
  exchange.cpp
  identify_device.cpp
  link_hooks.cpp
  link_opening.cpp
  link_trace.cpp
  power_on_all_device.cpp
  relay_report_words.cpp
  set_link_hook.cpp
  set_machine_type.cpp
  set_transeive_callback.cpp
  tvlink_adapter.cpp)
# The address policy is the transport's own source, compiled in: the library
# answers for the policy TVLINK64 applies without linking TVLINK64.
target_link_libraries(tolva_core PUBLIC tvlink_address_policy)
