// The outbox published to an MQTT broker (libmosquitto), by one thread of
// its own: it sends the outbox's oldest messages in order at QoS 1, at most
// kMostInFlight unacknowledged at a time (the rest wait in the database),
// and deletes each only once the broker acknowledged it (PUBACK). A
// connection that fails or breaks is dropped whole and made again after a
// back-off (0.25 s doubling to 30 s); what it had in flight is sent again
// from the outbox, in order. So each message reaches the broker at least
// once: twice when the broker took it but its acknowledgement was lost, or
// the program ended before the message left the outbox. Neither the broker
// nor the database can hold the thread longer than a poll (100 ms) or a
// connection's time-out (10 s).
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "config/mqtt_config.h"
#include "publish/broker_state.h"
#include "store/store.h"

namespace tolva_collect {

class OutboxPublisher {
 public:
  static constexpr size_t kMostInFlight = 64;

  // The store's outbox must be in use (Store::UseOutbox). `lease`: how long
  // the store takes this publisher for alive (KeepOutbox is called three
  // times in it). Throws ConfigError when the password file cannot be read.
  OutboxPublisher(Store& store, const MqttConfig& mqtt, std::chrono::seconds lease);
  // Stops the thread; what is not acknowledged stays in the outbox.
  ~OutboxPublisher();
  OutboxPublisher(const OutboxPublisher&) = delete;
  OutboxPublisher& operator=(const OutboxPublisher&) = delete;

  const BrokerState& State() const { return state_; }

 private:
  void Run();

  Store& store_;
  const MqttConfig mqtt_;
  const std::string password_;
  const std::chrono::milliseconds keep_every_;
  BrokerState state_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tolva_collect
