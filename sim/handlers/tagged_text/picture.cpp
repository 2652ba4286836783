#include "handlers/tagged_text/picture.h"

#include <vector>

#include "src/grey_png.h"

namespace tolvasim::tagged_text {

bool WriteMessagePng(const ShownMessage& message, const std::string& file) {
  if (message.width == 0 || message.height == 0) return false;
  const uint32_t column_bytes = (message.height + 1) / 2;
  std::vector<uint8_t> rows(static_cast<size_t>(message.width) * message.height);
  for (uint32_t x = 0; x < message.width; ++x) {
    for (uint32_t y = 0; y < message.height; ++y) {
      const uint8_t byte = message.raw_data[static_cast<size_t>(x) * column_bytes + y / 2];
      const uint8_t level = y % 2 == 0 ? byte >> 4 : byte & 0x0F;
      rows[static_cast<size_t>(y) * message.width + x] = static_cast<uint8_t>(255 - level * 17);
    }
  }
  return WriteGreyPng(file, message.width, message.height, rows);
}

}  // namespace tolvasim::tagged_text
