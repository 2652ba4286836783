// The publisher's connection to its broker, for whoever reports on the
// service (the metrics, tolvad's log): a snapshot taken under a lock, so
// that a reader on any thread sees one consistent state.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace tolva_collect {

struct BrokerStatus {
  bool connected = false;    // the broker accepted our connection and it holds
  int64_t connects = 0;      // connections the broker accepted since the start
  int64_t acknowledged = 0;  // messages the broker acknowledged (out of the outbox)
  int64_t in_flight = 0;     // messages sent and not acknowledged yet
  std::string last_error;    // why the last connection failed or ended; empty: none yet
};

class BrokerState {
 public:
  BrokerStatus Status() const {
    const std::lock_guard lock(mutex_);
    return status_;
  }
  // The publisher's thread changes the state through this.
  template <typename Change>
  void Update(Change change) {
    const std::lock_guard lock(mutex_);
    change(status_);
  }

 private:
  mutable std::mutex mutex_;
  BrokerStatus status_;
};

}  // namespace tolva_collect
