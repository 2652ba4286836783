// The events terminals push, from the library's capture (UDP, through
// _StartEventCapture) into the store's events table: the capture's callback
// only queues each payload, and a writer thread stores what is queued every
// 200 ms in one transaction, so that a slow database never holds up the
// capture. Events still queued when the program is killed are lost with it
// (the terminals' logs keep the punches).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "store/store.h"

namespace tolva_collect {

class EventCapture {
 public:
  // port: the UDP port to listen on; sender: the one IPv4 address (host
  // byte order) to take events from, 0 for any. Throws CollectError when
  // the capture does not start (the port is taken, a capture runs).
  EventCapture(Store& store, uint16_t port, uint32_t sender);
  // Stops the capture and stores what is still queued.
  ~EventCapture();
  EventCapture(const EventCapture&) = delete;
  EventCapture& operator=(const EventCapture&) = delete;

 private:
  static void Callback(int64_t user_value, const uint8_t* payload);
  void Write();

  Store& store_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<PushedEvent> queued_;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace tolva_collect
