#pragma once

#include <gtest/gtest.h>

#include "fake_trace.h"
#include "tolva.h"

// Every test starts with no machine connected and an empty fake transport.
class FakeTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _DisconnectAll();
    fake::Reset();
  }
  void TearDown() override {
    _DisconnectAll();
    fake::Reset();
  }

  // Connects machine over TCP to 10.0.0.1 with the identification code given,
  // then forgets the calls it made.
  void ConnectIdentified(int32_t machine, uint32_t code);

  static int32_t LastError(int32_t machine) {
    int32_t code = -100;
    _GetLastError(machine, &code);
    return code;
  }
};
