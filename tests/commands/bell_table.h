// Bell tables in their two layouts, built field by field by the tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tolva::testing_admin {

// Wire layout: four bytes a record.
inline std::vector<uint8_t> Wire(const std::vector<std::array<uint8_t, 4>>& records) {
  std::vector<uint8_t> bytes;
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

// Host layout: the field arrays one after the other.
inline std::vector<uint8_t> Host(const std::vector<std::vector<uint8_t>>& fields) {
  std::vector<uint8_t> bytes;
  for (const auto& f : fields) bytes.insert(bytes.end(), f.begin(), f.end());
  return bytes;
}

}  // namespace tolva::testing_admin
