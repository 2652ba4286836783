# Logs: reading the general and super logs into the bulk area, the dispatch
# table by family, and the record decoders.
tolva_sources(logs
  general_decoders.cpp
  general_log.cpp
  log_dispatch.cpp
  log_reader.cpp
  manipulation_tables.cpp
  next_record.cpp
  super_decoders.cpp
  super_log.cpp)
