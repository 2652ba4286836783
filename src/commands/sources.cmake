# Device administration: settings, control, the clock, bells, door, long settings.
target_sources(tolva_core PRIVATE
  commands/packed_device_time.cpp
)
