// The VARIANT forms of the credential exports: where a read delivers into
// what the host hands in, what a write takes, and safe-array services that
// fail. On Windows these run on the system's oleaut32, on Linux on ours.
#include <gtest/gtest.h>

#include <cstring>

#include "enroll/enroll_fixture.h"

namespace enroll_test {
namespace {

// A VT_I4 element has four bytes, and both sizes divide evenly: 1416 bytes make 354 elements and
// 27668 make 6917.
constexpr uint32_t kTemplateElements = kTemplateBytes / 4;  // 354
constexpr uint32_t kLargeRecordElements = kLargeRecordBytes / 4;

class VariantTest : public EnrollTest {
 protected:
  // Reads slot `backup` of user 1 into the VARIANT, the terminal answering
  // with these bytes.
  int32_t ReadInto(VARIANT* value, const std::vector<uint8_t>& bytes, int32_t backup = 0) {
    // Starts from a clean script, so a test may call this several times. The length of the answer
    // selects the phase to script: four bytes belong to a value slot, anything longer to a block.
    fake::Reset();
    fake::Reply(1, 2);
    fake::Data(bytes.size() == 4 ? kFakeReceiveData : kFakeReceiveBlock, bytes);
    int32_t privilege = 0;
    int32_t out_value = 0;
    return _GetEnrollData(kMachine, 1, 0, backup, &privilege, value, &out_value);
  }

  static int32_t LowerBound(VARIANT& value) { return value.parray->rgsabound[0].lLbound; }

  const std::vector<uint8_t> finger_ = Pattern(kTemplateBytes, 11);
};

TEST_F(VariantTest, ReferenceToTheFirstElementReceivesTheBytesInPlace) {
  // One element more than the template needs, as a guard against a write past element 354.
  std::vector<int32_t> host(kTemplateElements + 1, kUntouched);
  VARIANT value;
  VariantInit(&value);
  // This form carries only an address and no element count, so nothing can be checked against it:
  // the host must provide memory for the whole template. The VARIANT itself must stay unchanged,
  // type and pointer alike.
  value.vt = VT_BYREF | VT_I4;
  value.byref = host.data();
  ASSERT_EQ(ReadInto(&value, finger_), 1);
  EXPECT_EQ(std::memcmp(host.data(), finger_.data(), kTemplateBytes), 0);
  EXPECT_EQ(host.back(), kUntouched);
  EXPECT_EQ(value.vt, VT_BYREF | VT_I4);
  EXPECT_EQ(value.byref, host.data());

  value.byref = nullptr;
  fake::Reset();
  int32_t privilege = 0;
  EXPECT_EQ(_GetEnrollData(kMachine, 1, 0, 0, &privilege, &value, &privilege), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  EXPECT_EQ(fake::Trace().size(), 0u);
}

TEST_F(VariantTest, AnArrayOfTheRightCountIsReused) {
  HostVariant value;
  value.HoldIntegers(kTemplateElements, 3);
  // The pointer is kept to tell reuse from replacement. An array with equal contents would pass
  // the byte check, but the host may still hold this one.
  SAFEARRAY* before = (*value).parray;
  ASSERT_EQ(ReadInto(value.get(), finger_), 1);
  EXPECT_EQ((*value).parray, before);
  EXPECT_EQ(LowerBound(*value), 3);
  EXPECT_EQ(value.Bytes(), finger_);
}

TEST_F(VariantTest, AnArrayOfAnotherCountIsRedimensionedKeepingItsLowerBound) {
  // One element too few and one too many catch a comparison that only tests for enough room; 1 and
  // 7000 make the array grow and shrink a lot.
  for (const uint32_t count : {1u, 353u, 355u, 7000u}) {
    SCOPED_TRACE(count);
    HostVariant value;
    value.HoldIntegers(count, -5);
    ASSERT_EQ(ReadInto(value.get(), finger_), 1);
    EXPECT_EQ((*value).vt, VT_ARRAY | VT_I4);
    EXPECT_EQ((*value).parray->rgsabound[0].cElements, kTemplateElements);
    // The lower bound shows which path ran: -5 survives a change of size, whereas a newly created
    // array would start at 0.
    EXPECT_EQ(LowerBound(*value), -5);
    EXPECT_EQ(value.Bytes(), finger_);
  }
}

TEST_F(VariantTest, AnythingElseIsClearedAndReplacedByANewArray) {
  struct Case {
    const char* what;
    void (*make)(VARIANT&);
  };
  // The last two rows come close to being usable. The byte array has exactly 1416 bytes but the
  // wrong element type, and the other has the right type but two dimensions, so type and dimension
  // count must both be tested before an array is reused.
  const Case cases[] = {
      {"empty", [](VARIANT&) {}},
      {"integer",
       [](VARIANT& v) {
         v.vt = VT_I4;
         v.lVal = 7;
       }},
      {"string",
       [](VARIANT& v) {
         v.vt = VT_BSTR;
         v.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR*>(u"text"));
       }},
      {"byte array",
       [](VARIANT& v) {
         v.vt = VT_ARRAY | VT_UI1;
         v.parray = SafeArrayCreateVector(VT_UI1, 0, kTemplateBytes);
       }},
      {"two-dimensional integer array",
       [](VARIANT& v) {
         SAFEARRAYBOUND bounds[2] = {{kTemplateElements, 0}, {2, 1}};
         v.vt = VT_ARRAY | VT_I4;
         v.parray = SafeArrayCreate(VT_I4, 2, bounds);
         ASSERT_NE(v.parray, nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostVariant value;
    c.make(*value);
    ASSERT_EQ(ReadInto(value.get(), finger_), 1);
    EXPECT_EQ((*value).vt, VT_ARRAY | VT_I4);
    EXPECT_EQ(SafeArrayGetDim((*value).parray), 1u);
    EXPECT_EQ(LowerBound(*value), 0);
    EXPECT_EQ(value.Bytes(), finger_);
  }
}

TEST_F(VariantTest, ATemplateReadTwiceIntoOneVariantHas354ElementsBothTimes) {
  HostVariant value;
  ASSERT_EQ(ReadInto(value.get(), finger_), 1);
  EXPECT_EQ((*value).parray->rgsabound[0].cElements, kTemplateElements);
  // Another seed makes the second contents differ, so bytes left from the first read cannot pass.
  const std::vector<uint8_t> second = Pattern(kTemplateBytes, 99);
  ASSERT_EQ(ReadInto(value.get(), second), 1);
  EXPECT_EQ((*value).parray->rgsabound[0].cElements, kTemplateElements);
  EXPECT_EQ(value.Bytes(), second);

  // The large record into the same VARIANT grows it to 6917 elements.
  const std::vector<uint8_t> record = Pattern(kLargeRecordBytes, 5);
  ASSERT_EQ(ReadInto(value.get(), record, 17), 1);
  EXPECT_EQ((*value).parray->rgsabound[0].cElements, kLargeRecordElements);
  EXPECT_EQ(value.Bytes(), record);
}

TEST_F(VariantTest, AValueSlotLeavesTheVariantUntouched) {
  HostVariant value;
  value.HoldIntegers(3, 1);
  // Three elements hold the twelve bytes filled in below. The count is wrong for a template, so a
  // read that prepared the VARIANT before looking at the slot would resize it.
  value.Fill({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  SAFEARRAY* before = (*value).parray;
  fake::Reply(1, 2);
  fake::Data(kFakeReceiveData, Le32(77));
  int32_t privilege = 0;
  int32_t out_value = 0;
  ASSERT_EQ(_GetEnrollData(kMachine, 1, 0, 10, &privilege, value.get(), &out_value), 1);
  EXPECT_EQ(out_value, 77);
  EXPECT_EQ(privilege, 2);
  EXPECT_EQ((*value).parray, before);
  EXPECT_EQ(value.Bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(VariantTest, AFailingSafeArrayServiceFailsTheCallWithFive) {
  // A locked array cannot be re-dimensioned, nor cleared to be replaced.
  HostVariant locked;
  locked.HoldIntegers(10);
  // The lock makes the safe-array service fail at a known point. Here the count must change from
  // 10 to 354, which needs the re-dimensioning.
  ASSERT_EQ(SafeArrayLock((*locked).parray), S_OK);
  EXPECT_EQ(ReadInto(locked.get(), finger_), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  // The failed call leaves the host's array at its old size.
  EXPECT_EQ((*locked).parray->rgsabound[0].cElements, 10u);

  HostVariant locked_bytes;
  (*locked_bytes).vt = VT_ARRAY | VT_UI1;
  // Kept in a variable of its own, because the VARIANT may no longer point to the array after the
  // failed clear. The element type is wrong, so this case takes the replacing path.
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 4);
  (*locked_bytes).parray = bytes;
  ASSERT_EQ(SafeArrayLock(bytes), S_OK);
  EXPECT_EQ(ReadInto(locked_bytes.get(), finger_), 0);
  EXPECT_EQ(LastError(kMachine), 5);

  // Both locks must go before the HostVariant destructors run, since VariantClear cannot destroy a
  // locked array either.
  EXPECT_EQ(SafeArrayUnlock((*locked).parray), S_OK);
  EXPECT_EQ(SafeArrayUnlock(bytes), S_OK);
  // oleaut32 empties the VARIANT even when it cannot destroy the array.
  if ((*locked_bytes).vt == VT_EMPTY) {
    // Only an emptied VARIANT has lost its array. Otherwise its destructor still destroys it, and
    // doing so here as well would free it twice.
    EXPECT_EQ(SafeArrayDestroy(bytes), S_OK);
  }
}

TEST_F(VariantTest, AWriteTakesTheArraysBytes) {
  HostVariant value;
  // Ten elements more than a template needs. A write accepts a larger array and sends only the
  // first 1416 bytes, so the expected bytes are cut to that length below.
  value.HoldIntegers(kTemplateElements + 10, 1);
  std::vector<uint8_t> bytes = Pattern(kTemplateBytes + 40, 4);
  value.Fill(bytes);
  ASSERT_EQ(_SetEnrollData(kMachine, 1, 0, 6, 1, value.get(), 0), 1);
  bytes.resize(kTemplateBytes);
  EXPECT_EQ(fake::SentData(3), bytes);

  fake::Reset();
  HostVariant record;
  record.HoldIntegers(kLargeRecordElements);
  record.Fill(Pattern(kLargeRecordBytes, 8));
  ASSERT_EQ(_SetEnrollData(kMachine, 1, 0, 17, 1, record.get(), 0), 1);
  // Entry 7 is the second block. The first one cannot be compared with the record, as it begins
  // with the template left by the write to slot 6.
  EXPECT_EQ(fake::SentData(7), Pattern(kLargeRecordBytes, 8));

  // The 32-bit slots take the value and need no VARIANT.
  fake::Reset();
  ASSERT_EQ(_SetEnrollData(kMachine, 1, 0, 11, 1, nullptr, 0x01020304), 1);
  EXPECT_EQ(fake::SentData(3), Le32(0x01020304));
}

// A .NET byte[] or a Python bytes object arrives as a vector of bytes.
TEST_F(VariantTest, AWriteTakesTheBytesOfAByteArray) {
  const auto bytes_variant = [](const std::vector<uint8_t>& bytes, HostVariant& value) {
    (*value).vt = VT_ARRAY | VT_UI1;
    (*value).parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<uint32_t>(bytes.size()));
    ASSERT_NE((*value).parray, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData((*value).parray, &data), S_OK);
    std::memcpy(data, bytes.data(), bytes.size());
    ASSERT_EQ(SafeArrayUnaccessData((*value).parray), S_OK);
  };
  // Longer than the slot: its first bytes go.
  std::vector<uint8_t> finger = Pattern(kTemplateBytes + 3, 9);
  HostVariant value;
  bytes_variant(finger, value);
  fake::Reset();
  ASSERT_EQ(_SetEnrollData(kMachine, 1, 0, 2, 1, value.get(), 0), 1);
  finger.resize(kTemplateBytes);
  EXPECT_EQ(fake::SentData(3), finger);

  HostVariant record;
  bytes_variant(Pattern(kLargeRecordBytes, 6), record);
  fake::Reset();
  ASSERT_EQ(_SetEnrollData(kMachine, 1, 0, 17, 1, record.get(), 0), 1);
  EXPECT_EQ(fake::SentData(7), Pattern(kLargeRecordBytes, 6));
}

TEST_F(VariantTest, AWriteRefusesWhatHoldsFewerBytesOrNoIntegerVector) {
  struct Case {
    const char* what;
    int32_t backup_number;
    void (*make)(VARIANT&);
  };
  const Case cases[] = {
      {"empty", 0, [](VARIANT&) {}},
      {"one element short", 0,
       [](VARIANT& v) {
         v.vt = VT_ARRAY | VT_I4;
         v.parray = SafeArrayCreateVector(VT_I4, 0, kTemplateElements - 1);
       }},
      {"a template for the large record", 17,
       [](VARIANT& v) {
         v.vt = VT_ARRAY | VT_I4;
         v.parray = SafeArrayCreateVector(VT_I4, 0, kTemplateElements);
       }},
      {"bytes, one short", 0,
       [](VARIANT& v) {
         v.vt = VT_ARRAY | VT_UI1;
         v.parray = SafeArrayCreateVector(VT_UI1, 0, kTemplateBytes - 1);
       }},
      {"16-bit integers", 0,
       [](VARIANT& v) {
         v.vt = VT_ARRAY | VT_I2;
         v.parray = SafeArrayCreateVector(VT_I2, 0, kTemplateBytes);
       }},
      {"bytes whose type says integers", 0,
       [](VARIANT& v) {
         v.vt = VT_ARRAY | VT_I4;
         v.parray = SafeArrayCreateVector(VT_UI1, 0, kTemplateBytes * 4);
       }},
      {"no array behind the type", 0,
       [](VARIANT& v) {
         v.vt = VT_ARRAY | VT_I4;
         v.parray = nullptr;
       }},
      {"two dimensions", 0,
       [](VARIANT& v) {
         SAFEARRAYBOUND bounds[2] = {{kTemplateElements, 0}, {2, 0}};
         v.vt = VT_ARRAY | VT_I4;
         v.parray = SafeArrayCreate(VT_I4, 2, bounds);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostVariant value;
    c.make(*value);
    fake::Reset();
    EXPECT_EQ(_SetEnrollData(kMachine, 1, 0, c.backup_number, 0, value.get(), 0), 0);
    EXPECT_EQ(LastError(kMachine), 4);
    EXPECT_EQ(fake::Trace().size(), 0u);
  }
  std::vector<int32_t> host(kTemplateElements);
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_BYREF | VT_I4;
  reference.byref = host.data();
  EXPECT_EQ(_SetEnrollData(kMachine, 1, 0, 0, 0, &reference, 0), 0);
  EXPECT_EQ(_SetEnrollData(kMachine, 1, 0, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  EXPECT_EQ(fake::Trace().size(), 0u);
}

}  // namespace
}  // namespace enroll_test
