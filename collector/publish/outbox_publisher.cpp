#include "publish/outbox_publisher.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "publish/mqtt_session.h"

namespace tolva_collect {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPoll{100};
constexpr std::chrono::milliseconds kFirstBackOff{250};
constexpr std::chrono::milliseconds kLongestBackOff{30000};

std::chrono::milliseconds KeepEvery(std::chrono::seconds lease) {
  return std::clamp<std::chrono::milliseconds>(lease / 3, std::chrono::milliseconds(500),
                                               std::chrono::milliseconds(10000));
}

// The thread's own state: the session, and which outbox rows it holds.
class Publishing {
 public:
  Publishing(Store& store, const MqttConfig& mqtt, const std::string& password, BrokerState& state)
      : store_(store), mqtt_(mqtt), password_(password), state_(state) {}

  void Step() {
    if (!session_) {
      if (Clock::now() < next_try_) return Idle(kPoll);
      session_ = std::make_unique<MqttSession>(mqtt_, password_, OutboxPublisher::kMostInFlight);
    }
    if (!session_->Poll(kPoll)) return Drop();
    if (!session_->Connected()) return;
    if (!accepted_) {
      accepted_ = true;
      back_off_ = kFirstBackOff;
      std::cerr << "tolvad: publishing to the MQTT broker " << Where() << "\n";
      state_.Update([](BrokerStatus& status) {
        status.connected = true;
        ++status.connects;
      });
    }
    for (const int mid : session_->TakeAcknowledged()) {
      const auto sent = in_flight_.find(mid);
      if (sent == in_flight_.end()) continue;
      acknowledged_.push_back(sent->second);
      in_flight_.erase(sent);
    }
    Delete();
    Fill();
    state_.Update(
        [&](BrokerStatus& status) { status.in_flight = static_cast<int64_t>(in_flight_.size()); });
  }

  // At the end: what the broker acknowledged leaves the outbox.
  void Finish() {
    Delete();
    session_.reset();
    state_.Update([](BrokerStatus& status) {
      status.connected = false;
      status.in_flight = 0;
    });
  }

 private:
  std::string Where() const { return mqtt_.host + ":" + std::to_string(mqtt_.port); }

  static void Idle(std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }

  // The session is given up whole; what it had in flight is sent again by
  // the next one, from the outbox.
  void Drop() {
    const std::string why = session_->Why();
    session_.reset();
    for (const auto& [mid, id] : in_flight_) held_.erase(id);
    const size_t again = in_flight_.size();
    in_flight_.clear();
    accepted_ = false;
    next_try_ = Clock::now() + back_off_;
    std::cerr << "tolvad: MQTT broker " << Where() << ": " << why << "; trying again in "
              << back_off_.count() << " ms";
    if (again != 0) std::cerr << ", " << again << " unacknowledged messages to send again";
    std::cerr << "\n";
    back_off_ = std::min(back_off_ * 2, kLongestBackOff);
    state_.Update([&](BrokerStatus& status) {
      status.connected = false;
      status.in_flight = 0;
      status.last_error = why;
    });
  }

  void Delete() {
    if (acknowledged_.empty()) return;
    try {
      store_.OutboxSent(acknowledged_);
    } catch (const std::exception& error) {
      // Kept, and tried again at the next step; sent again only if the
      // program ends first.
      Complain(error);
      return;
    }
    for (const int64_t id : acknowledged_) held_.erase(id);
    const auto count = static_cast<int64_t>(acknowledged_.size());
    acknowledged_.clear();
    state_.Update([&](BrokerStatus& status) { status.acknowledged += count; });
  }

  // Sends the outbox's oldest messages that are not held yet, while there
  // is room in flight; a poll of the database at most every kPoll when
  // there was nothing new.
  void Fill() {
    const size_t room = OutboxPublisher::kMostInFlight - in_flight_.size();
    if (room == 0 || Clock::now() < next_read_) return;
    std::vector<OutboxMessage> head;
    try {
      head = store_.OutboxHead(held_.size() + room);
    } catch (const std::exception& error) {
      Complain(error);
      next_read_ = Clock::now() + kPoll;
      return;
    }
    size_t sent = 0;
    for (const OutboxMessage& message : head) {
      if (sent == room) break;
      if (held_.count(message.id) != 0) continue;
      bool permanent = false;
      const std::optional<int> mid = session_->Publish(message.topic, message.payload, &permanent);
      if (!mid && !permanent) break;
      held_.insert(message.id);  // a message that can never go is left in the outbox
      if (!mid) {
        std::cerr << "tolvad: outbox message " << message.id << " (" << message.topic
                  << ") cannot be published: " << session_->Why() << "; left in the outbox\n";
        continue;
      }
      in_flight_[*mid] = message.id;
      ++sent;
    }
    if (sent == 0) next_read_ = Clock::now() + kPoll;
  }

  void Complain(const std::exception& error) {
    if (Clock::now() < next_complaint_) return;
    next_complaint_ = Clock::now() + std::chrono::seconds(10);
    std::cerr << "tolvad: the outbox: " << error.what() << "\n";
  }

  Store& store_;
  const MqttConfig& mqtt_;
  const std::string& password_;
  BrokerState& state_;
  std::unique_ptr<MqttSession> session_;
  bool accepted_ = false;
  std::chrono::milliseconds back_off_ = kFirstBackOff;
  Clock::time_point next_try_{}, next_read_{}, next_complaint_{};
  std::map<int, int64_t> in_flight_;   // message id -> outbox id
  std::vector<int64_t> acknowledged_;  // outbox ids to delete
  std::set<int64_t> held_;             // in flight, acknowledged, or never to go
};

}  // namespace

OutboxPublisher::OutboxPublisher(Store& store, const MqttConfig& mqtt, std::chrono::seconds lease)
    : store_(store),
      mqtt_(mqtt),
      password_(mqtt.password_file.empty() ? std::string() : ReadMqttPassword(mqtt.password_file)),
      keep_every_(KeepEvery(lease)) {
  thread_ = std::thread([this] { Run(); });
}

OutboxPublisher::~OutboxPublisher() {
  stop_.store(true);
  thread_.join();
}

void OutboxPublisher::Run() {
  Publishing publishing(store_, mqtt_, password_, state_);
  Clock::time_point next_keep{};
  while (!stop_.load()) {
    if (Clock::now() >= next_keep) {
      next_keep = Clock::now() + keep_every_;
      try {
        store_.KeepOutbox();
      } catch (const std::exception& error) {
        std::cerr << "tolvad: the outbox's publisher could not say it is alive: " << error.what()
                  << "\n";
      }
    }
    publishing.Step();
  }
  publishing.Finish();
}

}  // namespace tolva_collect
