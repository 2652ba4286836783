# Tagged text: the field helpers, the general operation, NameInfo records.
tolva_sources(xml
  field_readers.cpp
  field_writers.cpp
  general_operation.cpp
  glyph_operations_missing.cpp
  name_info.cpp
  name_translation.cpp
  response_text.cpp
  tagged_text.cpp
  text_bytes.cpp
  value_codec.cpp
  PER_PLATFORM field_failure)
