# Device administration: settings, control, the clock, bells, door, long settings.
target_sources(tolva_core PRIVATE
  commands/bell_time.cpp
  commands/bell_variants.cpp
  commands/clearing.cpp
  commands/device_control.cpp
  commands/device_identity.cpp
  commands/device_info.cpp
  commands/device_long_info.cpp
  commands/device_time.cpp
  commands/door.cpp
  commands/duress_fingerprint.cpp
  commands/enroll_number_limit.cpp
  commands/host_clock.cpp
  commands/long_setting_words.cpp
  commands/long_settings.cpp
  commands/packed_device_time.cpp
  commands/setting_ranges.cpp
  commands/user_credentials.cpp
)
