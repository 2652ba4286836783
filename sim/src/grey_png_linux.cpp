#include <png.h>

#include <cstdio>

#include "src/grey_png.h"

namespace tolvasim {

bool WritesPictures() { return true; }

bool WriteGreyPng(const std::filesystem::path& file, size_t width, size_t height,
                  const std::vector<uint8_t>& pixels) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      pixels.size() % width != 0 || pixels.size() / width != height) {
    return false;
  }
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  bool written = false;
  // libpng reports errors by longjmp: nothing here changes after the setjmp.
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

}  // namespace tolvasim
