// What the device administration end-to-end tests share: one simulated
// terminal connected as machine 1.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fixture.h"

namespace e2e {

class AdminE2e : public ::testing::Test {
 protected:
  static constexpr int32_t kMachine = 1;

  void TearDown() override { _DisconnectAll(); }

  // Starts a terminal of the family and version (with the state changes
  // given) and connects it; line 1 is chosen on the host as well.
  template <typename Prepare>
  void Connect(int family, uint32_t version, int line, Prepare&& prepare) {
    tolvasim::TerminalOptions options = TcpTerminal(family, version);
    options.state.device.line = line;
    prepare(options.state);
    terminal_ = Start(options);
    ASSERT_NE(ConnectTcp(kMachine, *terminal_), 0);
    if (family == 1 || line == 1) {
      ASSERT_EQ(_SetMachineType(kMachine, u"Quirten"), 1);
    }
  }
  void Connect(int family, uint32_t version = 0, int line = 0) {
    Connect(family, version, line, [](tolvasim::TerminalState&) {});
  }

  tolvasim::TerminalState State() { return terminal_->Snapshot(); }
  int32_t Error() { return LastError(kMachine); }

  std::unique_ptr<tolvasim::Terminal> terminal_;
};

}  // namespace e2e
