// Bytes as terminals send them, built by hand from the layouts (never by the
// library's own encoders): little-endian words, and records written field by
// field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testing_support {

// Builds a record byte by byte, little-endian, in the order a test writes
// the fields of a layout down.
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

// 32-bit words, little-endian, one after the other.
inline std::vector<uint8_t> Le32(std::initializer_list<uint32_t> words) {
  RecordBuilder bytes;
  for (const uint32_t word : words) bytes.U32(word);
  return bytes;
}
inline std::vector<uint8_t> Le32(uint32_t word) { return Le32({word}); }

}  // namespace testing_support
