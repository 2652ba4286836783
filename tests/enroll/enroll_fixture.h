// What the exchange tests of the enrollment exports share: a connected
// machine whose family a test chooses, the recorded trace, byte patterns and
// host-side VARIANTs.
#pragma once

#include <tolva.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_transport/machine_fixture.h"
#include "support/bytes.h"

namespace enroll_test {

inline constexpr int32_t kMachine = 4;
inline constexpr int32_t kUntouched = -424242;
inline constexpr uint32_t kTemplateBytes = 1416;
inline constexpr uint32_t kLargeRecordBytes = 27668;

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13 + i / 256);
  return bytes;
}

using testing_support::Le32;

// A VARIANT as a host holds it; cleared with the platform's VariantClear.
class HostVariant {
 public:
  HostVariant() { VariantInit(&value_); }
  ~HostVariant() { VariantClear(&value_); }
  HostVariant(const HostVariant&) = delete;
  HostVariant& operator=(const HostVariant&) = delete;
  VARIANT* get() { return &value_; }
  VARIANT& operator*() { return value_; }
  // Holds a new VT_I4 array of count elements with this lower bound.
  void HoldIntegers(uint32_t count, int32_t lower_bound = 0) {
    VariantClear(&value_);
    value_.vt = VT_ARRAY | VT_I4;
    value_.parray = SafeArrayCreateVector(VT_I4, lower_bound, count);
  }
  // The bytes of the array it holds.
  std::vector<uint8_t> Bytes() {
    SAFEARRAY* array = value_.parray;
    const size_t size = size_t{array->rgsabound[0].cElements} * array->cbElements;
    const auto* data = static_cast<const uint8_t*>(array->pvData);
    return {data, data + size};
  }
  void Fill(const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(value_.parray->pvData));
  }

 private:
  VARIANT value_;
};

class EnrollTest : public ConnectedMachineTest {
 protected:
  EnrollTest() : ConnectedMachineTest(kMachine) {}
};

}  // namespace enroll_test
