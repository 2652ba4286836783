// A machine connected over the fake transport and identified as family 0,
// whose family and version a test then sets in its context: for the suites
// that link the library's core and reach its machine registry.
#pragma once

#include <cstdint>
#include <string>

#include "fake_transport/fake_fixture.h"
#include "frame/machine_registry.h"

class ConnectedMachineTest : public FakeTransportTest {
 protected:
  explicit ConnectedMachineTest(int32_t machine) : machine_(machine) {}

  void SetUp() override {
    FakeTransportTest::SetUp();
    ConnectIdentified(machine_, 0);
    context_ = tolva::Registry().Lookup(machine_);
    ASSERT_TRUE(context_);
  }

  void Family(int32_t type, int32_t version = 0) {
    context_->DeviceType = type;
    context_->DeviceVersion = version;
  }

  static std::string Trace() { return fake::Join(fake::Trace()); }

  tolva::ContextPtr context_;

 private:
  int32_t machine_;
};
