# Event capture.
tolva_sources(events
  capture_settings.cpp)
