// A grey picture of rendered text: one byte of ink coverage per pixel
// (0 none, 255 full), row by row from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace glyphlib {

class Coverage {
 public:
  Coverage() = default;
  Coverage(int width, int height)
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

  int width() const { return width_; }
  int height() const { return height_; }

  // 0 outside the picture.
  uint8_t At(int x, int y) const { return Inside(x, y) ? pixels_[Index(x, y)] : uint8_t{0}; }
  // Overlapping glyphs keep the stronger ink; outside the picture is ignored.
  void Blend(int x, int y, uint8_t value) {
    if (!Inside(x, y)) return;
    uint8_t& pixel = pixels_[Index(x, y)];
    if (value > pixel) pixel = value;
  }

  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace glyphlib
