// Builds a record byte by byte, little-endian, in the order a test writes
// the fields of a layout down.
#pragma once

#include <cstdint>
#include <vector>

namespace logs_test {

class RecordBuilder {
 public:
  RecordBuilder& U8(uint32_t value) { return Put(value, 1); }
  RecordBuilder& U16(uint32_t value) { return Put(value, 2); }
  RecordBuilder& U24(uint32_t value) { return Put(value, 3); }
  RecordBuilder& U32(uint32_t value) { return Put(value, 4); }
  // Bytes a layout leaves unused: filled with a pattern a decoder must ignore.
  RecordBuilder& Unused(size_t count) {
    bytes_.insert(bytes_.end(), count, 0xEE);
    return *this;
  }
  std::vector<uint8_t> Build() const { return bytes_; }
  operator std::vector<uint8_t>() const { return bytes_; }

 private:
  RecordBuilder& Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

inline RecordBuilder Record() { return {}; }

}  // namespace logs_test
