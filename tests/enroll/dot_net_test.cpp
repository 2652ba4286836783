// The raw credential exports after _DotNET: the data argument is the address
// of a pointer to the memory. DotNetMode stays on for the rest of the
// process, so these cases run in a program of their own.
#include <gtest/gtest.h>

#include "enroll/enroll_fixture.h"

namespace enroll_test {
namespace {

class EnrollDotNetTest : public EnrollTest {
 protected:
  void SetUp() override {
    EnrollTest::SetUp();
    _DotNET();
  }
};

TEST_F(EnrollDotNetTest, RawDataGoesThroughThePointer) {
  const std::vector<uint8_t> finger = Pattern(kTemplateBytes, 3);
  std::vector<uint8_t> memory(kTemplateBytes);
  uint8_t* pointer = memory.data();
  fake::Reply(1, 1);
  fake::Data(kFakeReceiveBlock, finger);
  int32_t privilege = 0;
  int32_t value = 0;
  ASSERT_EQ(_GetEnrollData1(kMachine, 1, 0, &privilege, &pointer, &value), 1);
  EXPECT_EQ(memory, finger);

  fake::Reset();
  const std::vector<uint8_t> record = Pattern(kLargeRecordBytes, 4);
  std::vector<uint8_t> large = record;
  uint8_t* large_pointer = large.data();
  ASSERT_EQ(_SetEnrollData1(kMachine, 1, 17, 0, &large_pointer, 0), 1);
  EXPECT_EQ(fake::SentData(7), record);

  // A null pointer behind the argument is refused before anything is sent.
  fake::Reset();
  uint8_t* null_pointer = nullptr;
  EXPECT_EQ(_SetEnrollData1(kMachine, 1, 0, 0, &null_pointer, 0), 0);
  EXPECT_EQ(_GetEnrollData1(kMachine, 1, 0, &privilege, &null_pointer, &value), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  EXPECT_EQ(fake::Trace().size(), 0u);
}

TEST_F(EnrollDotNetTest, VariantsAndValuesAreNotAffected) {
  fake::Reply(1, 1);
  fake::Data(kFakeReceiveData, Le32(321));
  int32_t privilege = 0;
  int32_t value = 0;
  ASSERT_EQ(_GetEnrollData1(kMachine, 1, 10, &privilege, nullptr, &value), 1);
  EXPECT_EQ(value, 321);

  fake::Reset();
  HostVariant variant;
  fake::Reply(1, 1);
  fake::Data(kFakeReceiveBlock, Pattern(kTemplateBytes, 6));
  ASSERT_EQ(_GetEnrollData(kMachine, 1, 0, 0, &privilege, variant.get(), &value), 1);
  EXPECT_EQ(variant.Bytes(), Pattern(kTemplateBytes, 6));
}

}  // namespace
}  // namespace enroll_test
