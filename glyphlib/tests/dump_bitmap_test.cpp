// Ordinal 8: the debug picture as an 8-bit greyscale PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glyphlib.h"
#include "test_text.h"

namespace glyphtest {
namespace {

// A file that cannot be opened gives an empty vector, so callers check the size before they index.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  // Each shifted byte is widened to unsigned first, because a byte of 0x80 or more shifted by 24
  // would not fit a signed int. The bytes 00 00 00 0A give 10.
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
         (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

TEST(DumpBitmap, WritesAGreyscalePngOfTheGivenSize) {
  std::string path;
  const std::u16string name = TemporaryFile("glyphlib-dump-test.png", &path);
  // Clears what an earlier run may have left, so the file read below must come from this call.
  std::remove(path.c_str());
  const int width = 10;
  const int height = 5;
  std::vector<uint8_t> pixels(width * height);
  // The values climb from 0 to 49 * 5 = 245 and so fit a byte without wrapping.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 5);
  ASSERT_EQ(GlyphDumpBitmap(name.c_str(), width, height, pixels.data()), 1);
  const std::vector<uint8_t> file = ReadAll(path);
  // 33 is the 8-byte signature plus the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of data
  // and 4 of checksum. The fixed offsets below rely on it.
  ASSERT_GE(file.size(), 33u);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), file.begin()));
  // The first chunk is IHDR: width, height, bit depth 8, colour type 0 (grey).
  EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
  // IHDR data starts at 16, after signature, length and type.
  EXPECT_EQ(BigEndian32(file, 16), 10u);
  EXPECT_EQ(BigEndian32(file, 20), 5u);
  EXPECT_EQ(file[24], 8);
  EXPECT_EQ(file[25], 0);
  std::remove(path.c_str());
}

TEST(DumpBitmap, RefusesBadArgumentsAndUnwritablePaths) {
  const std::vector<uint8_t> pixels(4, 0);
  const std::u16string missing_folder = TemporaryFile("glyphlib-no-such-folder/picture.png");
  EXPECT_EQ(GlyphDumpBitmap(missing_folder.c_str(), 2, 2, pixels.data()), 0);
  // The calls below each spoil one argument and keep the others usable, so a 0 points to that
  // argument.
  const std::u16string name = TemporaryFile("glyphlib-dump-refused.png");
  EXPECT_EQ(GlyphDumpBitmap(nullptr, 2, 2, pixels.data()), 0);
  EXPECT_EQ(GlyphDumpBitmap(u"", 2, 2, pixels.data()), 0);
  EXPECT_EQ(GlyphDumpBitmap(name.c_str(), 0, 2, pixels.data()), 0);
  EXPECT_EQ(GlyphDumpBitmap(name.c_str(), 2, -1, pixels.data()), 0);
  EXPECT_EQ(GlyphDumpBitmap(name.c_str(), 2, 2, nullptr), 0);
}

}  // namespace
}  // namespace glyphtest
