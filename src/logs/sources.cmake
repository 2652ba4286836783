# Logs: reading the general and super logs into the bulk area, the dispatch
# table by family, and the record decoders.
target_sources(tolva_core PRIVATE
  logs/bulk_area.cpp
  logs/general_decoders.cpp
  logs/general_log.cpp
  logs/log_dispatch.cpp
  logs/log_reader.cpp
  logs/manipulation_tables.cpp
  logs/super_decoders.cpp
  logs/super_log.cpp
  logs/verify_tables.cpp
)
