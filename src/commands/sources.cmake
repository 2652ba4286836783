# Device administration: settings, control, the clock, bells, door, long settings.
tolva_sources(commands
  bell_time.cpp
  bell_variants.cpp
  clearing.cpp
  device_control.cpp
  device_identity.cpp
  device_info.cpp
  device_long_info.cpp
  device_time.cpp
  door.cpp
  duress_fingerprint.cpp
  host_clock.cpp
  long_setting_words.cpp
  long_settings.cpp
  setting_ranges.cpp
  user_credentials.cpp)
