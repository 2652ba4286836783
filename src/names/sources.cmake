# Names and glyphs: user, company and department names, and the adapter
# over the glyph library.
tolva_sources(names
  company_name.cpp
  department_name.cpp
  glyph_library.cpp
  name_decoding.cpp
  name_exchange.cpp
  name_records.cpp
  name_selection.cpp
  user_name.cpp)
