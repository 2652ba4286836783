// What stops tolva-sim from outside: SIGINT, SIGTERM or SIGHUP on Linux,
// Ctrl+C, Ctrl+Break or the console closing on Windows.
#pragma once

#include <chrono>

namespace tolvasim {

// Takes the stop signals for the waits below: made before any link thread
// starts, so that only they see them (Linux), and so that a host vanishing
// mid-send does not end the simulator.
void CatchStopSignals();

// Waits up to `limit` for a stop signal (for ever when negative); true when
// one came.
bool WaitForStopSignal(std::chrono::milliseconds limit);

}  // namespace tolvasim
