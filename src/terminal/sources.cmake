# Terminal facts and byte helpers every subsystem shares: byte order, packed
# device time, the user address, the verify tables, the enroll number limit,
# the bulk area, the rule for cutting names into a field, and the family
# match every table is keyed by.
tolva_sources(terminal
  bulk_area.cpp
  enroll_number_limit.cpp
  name_cut.cpp
  packed_device_time.cpp
  verify_tables.cpp)
