// The ink of rendered glyphs lies where the font puts it: ordinal 7's bitmap
// against a reference picture drawn from the same DejaVu Sans file with
// FreeType alone (tools/make_reference.cpp). Hinting and the rasteriser
// differ between platforms, so the comparison allows a pixel of shift and
// some difference in the grey levels, no more.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "glyphlib.h"
#include "test_text.h"

namespace glyphtest {
namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<int> levels;  // 0-15, row by row
  int At(int x, int y) const { return levels[static_cast<size_t>(y * width + x)]; }
};

Picture ReadReference(const std::string& name) {
  std::ifstream file(DataPath(name));
  Picture picture;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    picture.width = static_cast<int>(line.size());
    ++picture.height;
    for (const char digit : line) {
      picture.levels.push_back(
          static_cast<int>(std::strtol(std::string(1, digit).c_str(), nullptr, 16)));
    }
  }
  return picture;
}

struct InkShape {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  double centre_x = 0, centre_y = 0, total = 0;
};

InkShape Shape(const Picture& picture) {
  InkShape shape;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int level = picture.At(x, y);
      if (level >= 4) {
        shape.left = std::min(shape.left, x);
        shape.right = std::max(shape.right, x);
        shape.top = std::min(shape.top, y);
        shape.bottom = std::max(shape.bottom, y);
      }
      shape.total += level;
      shape.centre_x += level * x;
      shape.centre_y += level * y;
    }
  }
  if (shape.total > 0) {
    shape.centre_x /= shape.total;
    shape.centre_y /= shape.total;
  }
  return shape;
}

TEST(ReferenceInk, DejaVuSansHogLiesWhereTheFontPutsIt) {
  const Picture reference = ReadReference("dejavu-sans-24-Hog.txt");
  ASSERT_EQ(reference.width, 48);
  ASSERT_EQ(reference.height, 30);

  const glyphlib_font_record font = DejaVuRecord(24);
  std::vector<uint8_t> bitmap(static_cast<size_t>(reference.width) * 15);
  int32_t real_width = 0;
  ASSERT_EQ(
      GlyphRenderFont(u"Hog", reference.width, reference.height, &font, bitmap.data(), &real_width),
      1);
  Picture rendered{reference.width, reference.height, {}};
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      rendered.levels.push_back(NibblePixel(bitmap.data(), reference.height, x, y));
    }
  }
  const InkShape want = Shape(reference);
  const InkShape got = Shape(rendered);
  EXPECT_NEAR(got.left, want.left, 1);
  EXPECT_NEAR(got.right, want.right, 1);
  EXPECT_NEAR(got.top, want.top, 1);
  EXPECT_NEAR(got.bottom, want.bottom, 1);
  EXPECT_NEAR(got.centre_x, want.centre_x, 0.75);
  EXPECT_NEAR(got.centre_y, want.centre_y, 0.75);
  EXPECT_NEAR(got.total, want.total, want.total * 0.15);
  double difference = 0;
  for (size_t i = 0; i < reference.levels.size(); ++i) {
    difference += std::abs(reference.levels[i] - rendered.levels[i]);
  }
  EXPECT_LT(difference, want.total * 0.35) << "grey levels differ too much";
  // "Hog" is 3 advances of DejaVu Sans at 24 pixels: about 15 + 15 + 15.
  EXPECT_NEAR(real_width, 46, 2);
}

}  // namespace
}  // namespace glyphtest
