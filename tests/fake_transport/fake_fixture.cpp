/*
 * Connects a machine for a test, scripting the identification reply before the call that consumes
 * it.
 */
#include "fake_transport/fake_fixture.h"

#include "support/bstr.h"

void FakeTransportTest::ConnectIdentified(int32_t machine, uint32_t code) {
  testing_support::Bstr address(u"10.0.0.1");
  fake::Reply(1, code);
  ASSERT_NE(_ConnectTcpip(machine, address.get(), 5005, 0), 0);
  fake::Reset();
}
