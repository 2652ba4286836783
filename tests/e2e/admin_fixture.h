// What the device administration end-to-end tests share: one simulated
// terminal connected as machine 1, and its state read back in the
// simulator's state file format.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "e2e/fixture.h"

namespace e2e {

class AdminE2e : public ::testing::Test {
 protected:
  static constexpr int32_t kMachine = 1;

  void TearDown() override { _DisconnectAll(); }

  // Starts a terminal of the family and version from the state given (state
  // file format) on product line `line`, and connects it; line 1 is chosen
  // on the host as well.
  void Connect(int family, uint32_t version = 0, int line = 0, json state = json::object()) {
    state["device"]["line"] = line;
    terminal_ = StartTerminal(Family(family, version), state);
    ASSERT_NE(ConnectTcp(kMachine, *terminal_), 0);
    if (family == 1 || line == 1) {
      ASSERT_EQ(_SetMachineType(kMachine, Wide("Quirten").c_str()), 1);
    }
  }

  json State() { return terminal_->State(); }
  int32_t Error() { return LastError(kMachine); }

  // The user with the enroll number in a state, and its credential with the
  // backup number; null when there is none.
  static json User(const json& state, uint32_t enroll_number) {
    for (const json& user : state.at("users")) {
      if (user.at("enroll_number") == enroll_number) return user;
    }
    return nullptr;
  }
  static json Credential(const json& user, uint32_t backup_number) {
    for (const json& credential : user.at("credentials")) {
      if (credential.at("backup_number") == backup_number) return credential;
    }
    return nullptr;
  }

  std::unique_ptr<Terminal> terminal_;
};

}  // namespace e2e
