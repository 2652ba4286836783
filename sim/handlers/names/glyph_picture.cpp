#include "handlers/names/glyph_picture.h"

#include <png.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace tolvasim::names {
namespace {

constexpr int kScale = 4;

std::mutex folder_mutex;
std::filesystem::path picture_folder;

std::filesystem::path Folder() {
  std::lock_guard lock(folder_mutex);
  return picture_folder;
}

bool WriteGrey(const std::filesystem::path& file, size_t width, size_t height,
               const std::vector<uint8_t>& pixels) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (size_t row = 0; row < height; ++row) {
      png_write_row(png, pixels.data() + row * width);
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  written = std::fclose(out) == 0 && written;
  if (!written) std::filesystem::remove(file);
  return written;
}

}  // namespace

void SetPictureFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(folder_mutex);
  picture_folder = folder;
}

bool WriteGlyphPng(const GlyphRecord& glyph, const std::filesystem::path& file) {
  const auto rows = static_cast<size_t>(glyph.size_selector);
  if (rows == 0) return false;
  const size_t column_bytes = (rows + 7) / 8;
  const size_t columns = glyph.bitmap.size() / column_bytes;
  if (columns == 0) return false;
  const size_t width = columns * kScale;
  const size_t height = rows * kScale;
  std::vector<uint8_t> pixels(width * height, 255);
  for (size_t x = 0; x < columns; ++x) {
    for (size_t y = 0; y < rows; ++y) {
      const uint8_t byte = glyph.bitmap[x * column_bytes + y / 8];
      if ((byte >> (7 - y % 8) & 1) == 0) continue;
      for (size_t dy = 0; dy < kScale; ++dy) {
        for (size_t dx = 0; dx < kScale; ++dx) {
          pixels[(y * kScale + dy) * width + x * kScale + dx] = 0;
        }
      }
    }
  }
  return WriteGrey(file, width, height, pixels);
}

void WritePicture(const StoredName& name, const std::string& stem) {
  const std::filesystem::path folder = Folder();
  if (folder.empty()) return;
  const std::filesystem::path file = folder / (stem + ".png");
  if (!name.glyph) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return;
  }
  WriteGlyphPng(*name.glyph, file);
}

}  // namespace tolvasim::names
