#pragma once

#include <gtest/gtest.h>
#include <tolva.h>

#include "fake_transport/fake_trace.h"
#include "support/last_error.h"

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

  static int32_t LastError(int32_t machine) { return testing_support::LastError(machine); }
};
