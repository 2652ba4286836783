#include "enroll/host_data.h"

#include <cstring>

#include "enroll/variant_array.h"
#include "frame/machine_call.h"

namespace tolva::enroll {

bool VariantData::CanReceive() const { return CanReceiveInto(value_); }

bool VariantData::CanSupply(uint32_t size) const { return HoldsBytesToWrite(value_, size); }

bool VariantData::Receive(const uint8_t* bytes, uint32_t size) {
  return CopyToVariant(*value_, bytes, size);
}

bool VariantData::Supply(uint8_t* bytes, uint32_t size) const {
  return CopyFromVariant(*value_, bytes, size);
}

RawData::RawData(void* argument) : memory_(RawMemory(argument)) {}

bool RawData::Receive(const uint8_t* bytes, uint32_t size) {
  std::memcpy(memory_, bytes, size);
  return true;
}

bool RawData::Supply(uint8_t* bytes, uint32_t size) const {
  std::memcpy(bytes, memory_, size);
  return true;
}

}  // namespace tolva::enroll
