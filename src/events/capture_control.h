// The one capture of the process, as its start and stop see it. Every
// function here but CurrentCounts expects the caller to hold SetupBusy.
#pragma once

#include <tolva.h>

#include "events/capture_run.h"

namespace tolva::events {

// Starts the capture thread for the settings just stored; false when it
// could not be made or could not open its socket or port (then the stop
// steps have run).
bool LaunchCapture(const CaptureSettings& settings);

// The stop steps: clears the running flag, asks the thread to end, waits up
// to 1000 ms for it and lets it go. Nothing when no capture runs.
void StopCapture();

// Whether a capture thread exists, or the thread of one stopped earlier is
// still inside the host's callback: a new capture then waits, so that two
// captures' callbacks never run at the same time.
bool CaptureThreadExists();

// What the running capture has counted so far, or what the last one counted.
// Any thread, without SetupBusy: reading the counts never holds up a start
// or a stop.
TolvaEventCounts CurrentCounts();

// Forgets the last capture's counts (a start does).
void ResetCounts();

}  // namespace tolva::events
