// What the glyph library tests share: sample names, buffers with guard
// bytes, and decoders for the two bitmap layouts written from the layouts
// themselves (docs/glyphs.md), not from the library's packing code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glyphlib.h"

namespace glyphtest {

struct SampleText {
  const char* label;
  std::u16string text;
};

// Short, long, empty, Latin, Arabic, Hebrew and CJK names.
const std::vector<SampleText>& SampleTexts();

// A region of `size` bytes between guard bytes; the region itself starts
// filled with a pattern so that a test sees whether every byte was written.
class GuardedRegion {
 public:
  explicit GuardedRegion(size_t size);
  uint8_t* data() { return bytes_.data() + kGuard; }
  const uint8_t* data() const { return bytes_.data() + kGuard; }
  size_t size() const { return size_; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  bool GuardsIntact() const;
  bool Untouched() const;  // region still holds the pattern

  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xA5;
  static constexpr uint8_t kPatternByte = 0x5A;

 private:
  size_t size_;
  std::vector<uint8_t> bytes_;
};

// Pixel (x, y) of a one-bit column-by-column bitmap: ceil(rows / 8) bytes per
// column, the top pixel in the most significant bit.
bool OneBitPixel(const uint8_t* bitmap, int rows, int x, int y);

// Pixel (x, y) of a four-bit column-by-column bitmap: ceil(rows / 2) bytes
// per column, the upper pixel in the high nibble.
int NibblePixel(const uint8_t* bitmap, int rows, int x, int y);

// A font record for DejaVu Sans with the em `pixels` high.
glyphlib_font_record DejaVuRecord(int pixels);

// The test data folder (reference pictures), as the platform names it.
std::string DataPath(const std::string& name);

// A file name in the temporary folder, UTF-16, and the same as UTF-8 for
// the test's own file access.
std::u16string TemporaryFile(const std::string& name, std::string* narrow = nullptr);

}  // namespace glyphtest
