#include "handlers/tagged_text/picture.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace tolvasim::tagged_text {

namespace {

// libpng reports errors by longjmp: nothing here changes after the setjmp.
bool WriteRows(png_structp png, png_infop info, FILE* out, const ShownMessage& message,
               const std::vector<uint8_t>& rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, message.width, message.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < message.height; ++y) {
    png_write_row(png, rows.data() + static_cast<size_t>(y) * message.width);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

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
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info != nullptr && WriteRows(png, info, out, message, rows);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 && written;
}

}  // namespace tolvasim::tagged_text
