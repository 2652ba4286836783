/*
 * Checks that _SetMachineType takes a whole word in any case and records the line on the machine's
 * context without asking the terminal. Each test connects a machine with a chosen identification,
 * calls the export, then reads the context back through the registry. A refused word returns 0 and
 * leaves error 4.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_transport/fake_fixture.h"
#include "frame/machine_registry.h"
#include "support/bstr.h"

using testing_support::Wide;

namespace tolva {
namespace {

class SetMachineTypeTest : public FakeTransportTest {};

struct LineCase {
  std::u16string word;
  uint32_t identification;  // what the terminal answered at connect
  int32_t result;
  int32_t line, type, version, last_error;
};

TEST_F(SetMachineTypeTest, LineWordsInAnyCase) {
  // The version is the identification's upper sixteen bits: 0x03122960 gives 0x312.
  const LineCase cases[] = {
      {u"Quirten", 0, 1, 1, 1, 0, 0},
      {u"qUIRTEN", 0, 1, 1, 1, 0, 0},
      {u"quirten", 0x03122960, 1, 1, 3, 0x312, 0},  // identified: only the line changes
      {u"PALUMO", 0, 1, 0, 0, 0, 0},
      {u"palumo", 0x00050100, 1, 0, 2, 5, 0},
      {u"Quirte", 0, 0, 0, 0, 0, 4},
      {u"Quirtenx", 0, 0, 0, 0, 0, 4},
      {u"", 0, 0, 0, 0, 0, 4},
  };
  // A new number for each case keeps one case's line and type out of the next.
  int32_t machine = 100;
  for (const LineCase& c : cases) {
    ++machine;
    ConnectIdentified(machine, c.identification);
    const auto word = Wide(c.word);
    EXPECT_EQ(_SetMachineType(machine, word.c_str()), c.result);
    const ContextPtr context = Registry().Lookup(machine);
    EXPECT_EQ(context->DeviceLine, c.line);
    EXPECT_EQ(context->DeviceType, c.type);
    EXPECT_EQ(context->DeviceVersion, c.version);
    EXPECT_EQ(context->LastError, c.last_error);
    EXPECT_TRUE(fake::Trace().empty());  // no terminal is asked
  }
}

TEST_F(SetMachineTypeTest, PalumoAfterQuirtenKeepsFamilyOne) {
  ConnectIdentified(1, 0);
  EXPECT_EQ(_SetMachineType(1, Wide(u"Quirten").c_str()), 1);
  // Palumo resets the line but leaves the type 1 that Quirten set.
  EXPECT_EQ(_SetMachineType(1, Wide(u"Palumo").c_str()), 1);
  EXPECT_EQ(Registry().Lookup(1)->DeviceLine, 0);
  EXPECT_EQ(Registry().Lookup(1)->DeviceType, 1);
}

TEST_F(SetMachineTypeTest, UnknownMachineAndNullWord) {
  // Machine 55 was never connected, so only the result can be checked.
  EXPECT_EQ(_SetMachineType(55, Wide(u"Palumo").c_str()), 0);
  ConnectIdentified(2, 0);
  EXPECT_EQ(_SetMachineType(2, nullptr), 0);
  EXPECT_EQ(LastError(2), 4);
}

#ifndef _WIN32
TEST_F(SetMachineTypeTest, DebugLineOnRequest) {
  ConnectIdentified(3, 0x03122960);
  setenv("TOLVA_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  _SetMachineType(3, Wide(u"Quirten").c_str());
  unsetenv("TOLVA_DEBUG");
  // Still captured: the exact match below fails if this call prints.
  _SetMachineType(3, Wide(u"Quirten").c_str());  // silent without the setting
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TOLVA: type = 3, version = 312\n");
}
#endif

}  // namespace
}  // namespace tolva
