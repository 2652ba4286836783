#include "publish/mqtt_session.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace tolva_collect {
namespace {

constexpr int kKeepAliveSeconds = 30;

std::string Words(int result) {
  return result == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno))
                                  : std::string(mosquitto_strerror(result));
}

}  // namespace

MqttSession::MqttSession(const MqttConfig& mqtt, const std::string& password, size_t most_in_flight)
    : deadline_(std::chrono::steady_clock::now() + kConnectTimeOut) {
  static std::once_flag initialized;
  std::call_once(initialized, [] { mosquitto_lib_init(); });
  // A clean session: what the last one had in flight comes again from the
  // outbox, not from the broker's memory of us.
  client_ = mosquitto_new(mqtt.client_id.c_str(), true, this);
  if (client_ == nullptr) {
    Fail("the MQTT client could not be made: " + std::string(std::strerror(errno)));
    return;
  }
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_max_inflight_messages_set(client_, static_cast<unsigned>(most_in_flight));
  if (!mqtt.user.empty()) {
    mosquitto_username_pw_set(client_, mqtt.user.c_str(),
                              mqtt.password_file.empty() ? nullptr : password.c_str());
  }
  mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int code) {
    auto* session = static_cast<MqttSession*>(self);
    if (code == 0) {
      session->connected_ = true;
    } else {
      session->Fail("the broker refused the connection: " +
                    std::string(mosquitto_connack_string(code)));
    }
  });
  mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* self, int code) {
    static_cast<MqttSession*>(self)->Fail("the connection ended: " + Words(code));
  });
  mosquitto_publish_callback_set(client_, [](mosquitto*, void* self, int mid) {
    static_cast<MqttSession*>(self)->acknowledged_.push_back(mid);
  });
  const int result =
      mosquitto_connect_async(client_, mqtt.host.c_str(), mqtt.port, kKeepAliveSeconds);
  if (result != MOSQ_ERR_SUCCESS) Fail("cannot connect: " + Words(result));
}

MqttSession::~MqttSession() {
  if (client_ == nullptr) return;
  if (connected_ && !failed_) {
    // A clean goodbye, so that the broker does not wait out our keep-alive;
    // it is sent, or given up, by the next write.
    mosquitto_disconnect(client_);
    mosquitto_loop(client_, 0, 1);
  }
  mosquitto_destroy(client_);
}

bool MqttSession::Poll(std::chrono::milliseconds wait) {
  if (failed_) return false;
  const int result = mosquitto_loop(client_, static_cast<int>(wait.count()), 1);
  if (result != MOSQ_ERR_SUCCESS && !failed_) Fail("the connection failed: " + Words(result));
  if (!connected_ && !failed_ && std::chrono::steady_clock::now() > deadline_) {
    Fail("no answer from the broker within " + std::to_string(kConnectTimeOut.count()) + " s");
  }
  return !failed_;
}

std::optional<int> MqttSession::Publish(const std::string& topic, const std::string& payload,
                                        bool* permanent) {
  *permanent = false;
  if (!Connected()) return std::nullopt;
  int mid = 0;
  const int result = mosquitto_publish(client_, &mid, topic.c_str(),
                                       static_cast<int>(payload.size()), payload.data(), 1, false);
  if (result == MOSQ_ERR_SUCCESS) return mid;
  // A topic or payload the protocol cannot carry never will.
  *permanent = result == MOSQ_ERR_INVAL || result == MOSQ_ERR_PAYLOAD_SIZE ||
               result == MOSQ_ERR_MALFORMED_UTF8 || result == MOSQ_ERR_OVERSIZE_PACKET;
  if (*permanent) {
    why_ = Words(result);
  } else {
    Fail("a message could not be sent: " + Words(result));
  }
  return std::nullopt;
}

std::vector<int> MqttSession::TakeAcknowledged() {
  std::vector<int> taken;
  taken.swap(acknowledged_);
  return taken;
}

void MqttSession::Fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  why_ = why;
}

}  // namespace tolva_collect
