#include "events/event_capture.h"

#include <tolva.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "collect/collect_pass.h"
#include "collect/terminal_link.h"

namespace tolva_collect {

EventCapture::EventCapture(Store& store, uint16_t port, uint32_t sender) : store_(store) {
  writer_ = std::thread([this] { Write(); });
  if (_StartEventCapture(0, static_cast<int32_t>(sender), port, &EventCapture::Callback,
                         static_cast<int64_t>(reinterpret_cast<intptr_t>(this))) != 1) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
    throw CollectError("the event capture did not start on UDP port " + std::to_string(port) +
                       " (taken, or a capture runs)");
  }
}

EventCapture::~EventCapture() {
  _StopEventCapture();  // once it returns, no callback comes
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

void EventCapture::Callback(int64_t user_value, const uint8_t* payload) {
  auto* self = reinterpret_cast<EventCapture*>(static_cast<intptr_t>(user_value));
  PushedEvent event{UtcNow(), std::string(reinterpret_cast<const char*>(payload))};
  const std::lock_guard lock(self->mutex_);
  self->queued_.push_back(std::move(event));
}

void EventCapture::Write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
    std::vector<PushedEvent> batch;
    batch.swap(queued_);
    const bool last = stopping_;
    lock.unlock();
    if (!batch.empty()) {
      try {
        store_.StoreEvents(batch);
      } catch (const std::exception& error) {
        // Kept for the next try, unless this was the last.
        std::cerr << "tolvad: " << batch.size() << " events not stored yet: " << error.what()
                  << "\n";
        lock.lock();
        queued_.insert(queued_.begin(), batch.begin(), batch.end());
        if (last) return;
        continue;
      }
    }
    lock.lock();
    if (last && queued_.empty()) return;
  }
}

}  // namespace tolva_collect
