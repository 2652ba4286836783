#include "handlers/names/name_text.h"

namespace tolvasim::names {

std::u16string UnitsAt(const std::vector<uint8_t>& bytes, size_t offset, size_t units) {
  std::u16string text;
  // Both bytes of a unit must lie inside the region, so an odd last byte is dropped.
  for (size_t i = 0; i < units && offset + 2 * i + 1 < bytes.size(); ++i) {
    const auto unit = static_cast<char16_t>(bytes[offset + 2 * i] | bytes[offset + 2 * i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::string BytesAt(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && offset + i < bytes.size() && bytes[offset + i] != 0; ++i) {
    text.push_back(static_cast<char>(bytes[offset + i]));
  }
  return text;
}

}  // namespace tolvasim::names
