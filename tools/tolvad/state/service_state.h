// What tolvad's passes, its HTTP API and its metrics share: the terminals
// being collected, each one's status as the passes leave it, the passes'
// durations, a request for a pass now, and the lock on the terminals'
// links (a pass holds it; the API's actions on terminals wait for it, as
// two links under one machine number would meet in the library).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "collect/collect_pass.h"
#include "config/service_config.h"
#include "metrics/duration_histogram.h"
#include "metrics/gauge_registry.h"

namespace tolvad {

struct Signals {
  std::atomic<bool> stop{false};    // SIGTERM, SIGINT: end after the commit in progress
  std::atomic<bool> reload{false};  // SIGHUP: read the file of terminals again
};

using SystemTime = std::chrono::system_clock::time_point;

struct TerminalStatus {
  bool online = false;        // the last pass reached and read it
  SystemTime last_attempt{};  // epoch: not tried since the service started
  SystemTime last_success{};
  std::string last_error;  // why the last pass did not collect it; empty when it did
  int64_t stored_since_start = 0;
  std::map<std::string, int64_t> failures;  // by FailureKind, since the service started
};

class ServiceState {
 public:
  ServiceState(const tolva_collect::ServiceConfig& config, Signals& signals);

  const tolva_collect::ServiceConfig& Config() const { return config_; }
  Signals& signals() { return signals_; }

  tolva_collect::Terminals Terminals() const;
  void SetTerminals(tolva_collect::Terminals terminals);

  // A pass's outcomes and how long it took.
  void RecordPass(const std::vector<tolva_collect::TerminalOutcome>& outcomes,
                  std::chrono::steady_clock::duration took);
  std::map<std::string, TerminalStatus> Statuses() const;
  uint64_t PassesDone() const { return passes_done_.load(); }
  const DurationHistogram& PassDurations() const { return pass_durations_; }

  // A pass of every terminal as soon as the one under way (if any) ends,
  // back-off or not; the loop takes the request with TakePassRequest.
  void RequestPass() { pass_requested_.store(true); }
  bool PassRequested() const { return pass_requested_.load(); }
  bool TakePassRequest() { return pass_requested_.exchange(false); }
  // The file of terminals read again before the next pass, as SIGHUP does.
  void RequestReload() { signals_.reload.store(true); }

  // Held by a pass and by the API's actions on terminals.
  std::timed_mutex& TerminalLinks() { return terminal_links_; }

  GaugeRegistry& Gauges() { return gauges_; }

 private:
  const tolva_collect::ServiceConfig& config_;
  Signals& signals_;
  mutable std::mutex mutex_;
  tolva_collect::Terminals terminals_;
  std::map<std::string, TerminalStatus> statuses_;
  std::atomic<uint64_t> passes_done_{0};
  std::atomic<bool> pass_requested_{false};
  DurationHistogram pass_durations_;
  std::timed_mutex terminal_links_;
  GaugeRegistry gauges_;
};

}  // namespace tolvad
