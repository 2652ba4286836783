# Tagged text: the field helpers, the general operation, NameInfo records,
# the name and text glyph exports.
tolva_sources(xml
  ascii_text.cpp
  field_readers.cpp
  field_writers.cpp
  font_record.cpp
  general_operation.cpp
  glyph_operations_loaded.cpp
  name_glyph_export.cpp
  name_glyph_forms.cpp
  name_info.cpp
  name_translation.cpp
  response_text.cpp
  tagged_text.cpp
  text_bytes.cpp
  text_glyph.cpp
  text_glyph_export.cpp
  value_codec.cpp
  PER_PLATFORM field_failure)
