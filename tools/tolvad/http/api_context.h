// What every group of the HTTP API's routes works with: the service's
// shared state, its store, and the API's own limits.
#pragma once

#include <atomic>
#include <mutex>

#include "state/service_state.h"
#include "store/store.h"

namespace tolvad {

struct ApiContext {
  ServiceState& state;
  tolva_collect::Store& store;
  std::mutex terminals_file;    // one change of the file of terminals at a time
  std::atomic<int> streams{0};  // event streams open
  std::atomic<bool> stopping{false};
};

// Event streams open at once; each holds one of the server's threads.
constexpr int kMostStreams = 8;
// The server's threads: the streams' and as many for other requests.
constexpr size_t kServerThreads = 2 * kMostStreams;

}  // namespace tolvad
