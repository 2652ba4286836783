# The library skeleton: machine contexts and their registry, last errors,
# process-wide state, load and unload, and the frame's own exports.
tolva_sources(frame
  dot_net.cpp
  get_last_error.cpp
  library_state.cpp
  machine_context.cpp
  log_announcement.cpp
  machine_identity.cpp
  machine_registry.cpp
  PER_PLATFORM library_load)
