// A machine a connect has just created: forgotten again, and its link closed
// when asked, unless the connect keeps it. So a connect that fails or throws
// (memory running out) at any later step leaves no machine behind.
#pragma once

#include <cstdint>

#include "connection/tvlink_adapter.h"
#include "frame/machine_registry.h"

namespace tolva {

class PendingMachine {
 public:
  explicit PendingMachine(int32_t machine) : machine_(machine) {}
  ~PendingMachine() {
    if (kept_) return;
    if (close_link_) {
      transport::TransportSelectMachine(machine_);
      transport::TransportClose();
    }
    Registry().Release(machine_);
  }
  PendingMachine(const PendingMachine&) = delete;
  PendingMachine& operator=(const PendingMachine&) = delete;

  // The link is the machine's alone (a relay link): close it with it.
  void CloseLinkWithIt() { close_link_ = true; }
  void Keep() { kept_ = true; }

 private:
  int32_t machine_;
  bool close_link_ = false;
  bool kept_ = false;
};

}  // namespace tolva
