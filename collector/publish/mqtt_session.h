// One connection to an MQTT broker through libmosquitto, driven by the one
// thread that owns it (no thread of libmosquitto's own): the constructor
// starts connecting without waiting, Poll runs the connection for a
// bounded time, and once it failed the owner drops the session whole and
// makes another. No session is ever reused after a failure, so that
// libmosquitto never sends again on its own what the owner sends again
// from the outbox.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "config/mqtt_config.h"

struct mosquitto;

namespace tolva_collect {

class MqttSession {
 public:
  // A connection not accepted within this is given up.
  static constexpr std::chrono::seconds kConnectTimeOut{10};

  MqttSession(const MqttConfig& mqtt, const std::string& password, size_t most_in_flight);
  ~MqttSession();
  MqttSession(const MqttSession&) = delete;
  MqttSession& operator=(const MqttSession&) = delete;

  // Reads and writes for up to `wait`; false once the session failed (Why).
  bool Poll(std::chrono::milliseconds wait);
  // The broker accepted the connection (CONNACK) and it has not failed.
  bool Connected() const { return connected_ && !failed_; }
  // Queues a message at QoS 1: its message id, or none when the session
  // refused it (Why; a message that can never go when `permanent`).
  std::optional<int> Publish(const std::string& topic, const std::string& payload, bool* permanent);
  // The message ids the broker acknowledged since the last call.
  std::vector<int> TakeAcknowledged();
  const std::string& Why() const { return why_; }

 private:
  void Fail(const std::string& why);

  mosquitto* client_ = nullptr;
  bool connected_ = false;
  bool failed_ = false;
  std::string why_;
  std::vector<int> acknowledged_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace tolva_collect
