// The one capture of the process, as its start and stop see it. Every
// function here expects the caller to hold SetupBusy.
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

// Whether a capture thread exists.
bool CaptureThreadExists();

// What the running capture has counted so far, or what the last one counted.
TolvaEventCounts CurrentCounts();

// Forgets the last capture's counts (a start does).
void ResetCounts();

}  // namespace tolva::events
