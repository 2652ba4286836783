# Tagged text: the field helpers, the general operation, NameInfo records.
target_sources(tolva_core PRIVATE
  xml/field_readers.cpp
  xml/field_writers.cpp
  xml/general_operation.cpp
  xml/glyph_operations_missing.cpp
  xml/name_info.cpp
  xml/name_translation.cpp
  xml/tagged_text.cpp
  xml/text_bytes.cpp
  xml/value_codec.cpp
)
if(WIN32)
  target_sources(tolva_core PRIVATE xml/field_failure_windows.cpp)
else()
  target_sources(tolva_core PRIVATE xml/field_failure_linux.cpp)
endif()
