// The terminal side of names: records built by hand as each family takes
// them, what the terminal keeps and answers, and the pictures of glyph names.
#include <gtest/gtest.h>
#include <png.h>
#include <tolvasim/session.h>
#include <unistd.h>

#include <filesystem>

#include "handlers/names/glyph_picture.h"
#include "tests/serve.h"

namespace tolvasim {
namespace {

using testing::Put;
using testing::Sent;
using testing::Serve;
using testing::StateOf;

TEST(SimNames, GlyphRecordsReadBackAsTheirCodeRegion) {
  // Family 3 from version 0x112: 422 bytes, enroll number 7 at 0, code
  // region "Ana" at 12, bitmap from 38.
  TerminalState state = StateOf(3, 0x312);
  // Bytes 0 to 3 hold the enroll number 7 and bytes 4 to 7 the value 19, both low byte first; 19
  // comes back as first_value.
  std::vector<uint8_t> record = Put(std::vector<uint8_t>(422, 0), 0, {7, 0, 0, 0, 19, 0, 0, 0});
  record = Put(record, 12, {'A', 'n', 'a', ' '});
  record = Put(record, 38, {0x80, 0x00, 0x01});
  const auto sent = Serve(state, {{0x11B, 0, 0}, {0x11A, 0, 7}}, {record});
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].word, 1);
  EXPECT_EQ(sent[1].word, 1);
  // Offsets 12 to 37 make 26 bytes, the whole code region. Its trailing space is data, so both
  // this answer and the stored name keep it.
  EXPECT_EQ(sent[2].bytes, Put(std::vector<uint8_t>(26, 0), 0, {'A', 'n', 'a', ' '}));
  EXPECT_EQ(state.users.users.at(7).name, "Ana ") << "the name is the user store's";
  const names::GlyphRecord& glyph = state.names.user_glyphs.at(7);
  EXPECT_EQ(glyph.renderer, 5);
  EXPECT_EQ(glyph.first_value, 19u);
  // What follows offset 38 is the bitmap: 422 - 38 = 384 bytes. The 0x01 written at record offset
  // 40 is therefore bitmap byte 2.
  EXPECT_EQ(glyph.bitmap.size(), 384u);
  EXPECT_EQ(glyph.bitmap[2], 0x01);

  // Family 6: a 52-byte UTF-16 code region at 12; read back as UTF-16.
  state = StateOf(6);
  // 12345 is 0x3039, sent low byte first as 0x39, 0x30.
  record = Put(std::vector<uint8_t>(448, 0), 0, {0x39, 0x30, 0, 0});  // 12345
  record = Put(record, 12, {'Z', 0, 'o', 0, 0xEB, 0});
  const auto wide = Serve(state, {{0x11B, 0, 0}, {0x11A, 0, 12345}}, {record});
  ASSERT_EQ(wide.size(), 3u);
  // The answer is 50 bytes although the region in the record has 52. The store holds UTF-8
  // instead, so the unit 0x00EB becomes the two bytes C3 AB.
  EXPECT_EQ(wide[2].bytes, Put(std::vector<uint8_t>(50, 0), 0, {'Z', 0, 'o', 0, 0xEB, 0}));
  EXPECT_EQ(state.users.users.at(12345).name, "Zo\xC3\xAB");
}

TEST(SimNames, ANameEnrollsANewUserWhileThereIsRoom) {
  // Family 8 takes Text-48: 24 UTF-16 units, the enroll number in the parameter.
  TerminalState state = StateOf(8);
  // User 1 exists already, so naming it takes no room; user 2 fills the second place and user 3 is
  // refused.
  state.device.user_capacity = 2;
  state.users.users[1].credentials[10].value = 1234;
  const std::vector<uint8_t> ana = Put(std::vector<uint8_t>(48, 0), 0, {'A', 0, 'n', 0, 'a', 0});
  const auto sent = Serve(state, {{0x11B, 0, 1}, {0x11B, 0, 2}, {0x11B, 0, 3}}, {ana, ana, ana});
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].word, 1);
  EXPECT_EQ(sent[1].word, 1);
  EXPECT_EQ(sent[2].word, 0) << "the store is full";
  ASSERT_EQ(state.users.users.size(), 2u);
  EXPECT_EQ(state.users.users.at(1).name, "Ana");
  EXPECT_EQ(state.users.users.at(1).credentials.size(), 1u) << "credentials kept";
  EXPECT_EQ(state.users.users.at(2).name, "Ana");
  EXPECT_TRUE(state.users.users.at(2).credentials.empty());
  EXPECT_TRUE(state.names.user_glyphs.empty()) << "a text family keeps no bitmaps";
}

TEST(SimNames, RecordsMustAgreeWithTheirCommand) {
  // The 108-byte record's 16-bit number must be the parameter's low bits.
  TerminalState state = StateOf(2);
  // 70000 is 0x11170; its low 16 bits are 0x1170, which is 0x70, 0x11 on the wire. The second
  // record says 0x1171 and is refused, while the user is stored under the full 70000.
  const std::vector<uint8_t> good = Put(std::vector<uint8_t>(108, 0), 0, {0x70, 0x11});
  const std::vector<uint8_t> bad = Put(std::vector<uint8_t>(108, 0), 0, {0x71, 0x11});
  const auto sent = Serve(state, {{0x11B, 0, 70000}, {0x11B, 0, 70000}}, {good, bad});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].word, 1);
  EXPECT_EQ(sent[1].word, 0);
  EXPECT_EQ(state.users.users.count(70000), 1u);
  // A record of another size fails the phase: no answer, nothing kept.
  state = StateOf(8);
  // Family 8 takes 48 bytes here, so 52 cannot be a record. Unlike a mismatched number, which is
  // answered with word 0, this leaves the sent list empty.
  EXPECT_TRUE(Serve(state, {{0x11B, 0, 5}}, {std::vector<uint8_t>(52, 0)}).empty());
  EXPECT_TRUE(state.users.users.empty());
}

TEST(SimNames, DepartmentsByRange) {
  TerminalState state = StateOf(2);
  // The sub code is the kind and the parameter the index. All four answers carry word 0, so only
  // the value tells an unnamed department within range (1) from an index or kind that does not
  // exist (0).
  const auto sent = Serve(state, {{0x125, 0, 29}, {0x125, 1, 6}, {0x125, 1, 7}, {0x125, 2, 0}});
  ASSERT_EQ(sent.size(), 4u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sent[i].word, 0);
    EXPECT_EQ(sent[i].value, 1u) << "unnamed";
  }
  EXPECT_EQ(sent[2].value, 0u) << "kind 1 stops at wire index 6";
  EXPECT_EQ(sent[3].value, 0u);
}

TEST(SimNames, CompanyModeZeroClearsTheGlyphName) {
  TerminalState state = StateOf(3, 0x312);
  // The first two bytes are the mode, here 1, and the text starts at offset 2. The all-zero record
  // sent later has mode 0 and removes the name rather than storing an empty one.
  std::vector<uint8_t> named = Put(std::vector<uint8_t>(264, 0), 0, {1, 0, 'A', 'c', 'm', 'e'});
  Serve(state, {{0x11D, 0, 0}}, {named});
  ASSERT_TRUE(state.names.company);
  EXPECT_EQ(state.names.company->text, "Acme");
  Serve(state, {{0x11D, 0, 0}}, {std::vector<uint8_t>(264, 0)});
  EXPECT_FALSE(state.names.company);
}

// Reads a greyscale PNG back: its size and pixels.
std::vector<uint8_t> ReadPng(const std::filesystem::path& file, uint32_t& width, uint32_t& height) {
  // libpng's simplified reader needs the version set before the file is opened, and the format set
  // before PNG_IMAGE_SIZE, which computes the buffer size from it. A failure returns no pixels and
  // leaves width and height untouched, so callers start them at 0.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  return pixels;
}

TEST(SimNames, PicturesDrawTheBitmapColumnByColumn) {
  // Size 20: 3 bytes a column; pixel (1, 9) is byte 1 * 3 + 1, bit 6.
  names::GlyphRecord glyph;
  glyph.size_selector = 20;
  // 80 columns of 3 bytes each make 240. In pixel (1, 9), row 9 lies in the column's second byte,
  // second bit from the top, hence 0x40 in byte 4.
  glyph.bitmap.assign(240, 0);
  glyph.bitmap[4] = 0x40;
  glyph.bitmap[0] = 0x80;  // pixel (0, 0)
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tolva-sim-glyph-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(names::WriteGlyphPng(glyph, file));
  uint32_t width = 0;
  uint32_t height = 0;
  const std::vector<uint8_t> pixels = ReadPng(file, width, height);
  // Removed before the size checks, so a failed one leaves no file behind. Those checks stop the
  // test on a mismatch, because the lookups below index the pixels without a bounds check.
  std::filesystem::remove(file);
  ASSERT_EQ(width, 80u * 4);
  ASSERT_EQ(height, 20u * 4);
  const auto at = [&](uint32_t x, uint32_t y) { return pixels[y * width + x]; };
  EXPECT_EQ(at(1 * 4, 9 * 4), 0);
  EXPECT_EQ(at(1 * 4 + 3, 9 * 4 + 3), 0);
  EXPECT_EQ(at(0, 0), 0);
  // The neighbours above and to the right must stay white, which would catch swapped axes or a
  // wrong scale.
  EXPECT_EQ(at(1 * 4, 8 * 4), 255);
  EXPECT_EQ(at(2 * 4, 9 * 4), 255);
  size_t ink = 0;
  for (const uint8_t pixel : pixels) ink += pixel == 0 ? 1 : 0;
  // Each of the two set pixels becomes a 4 by 4 square, so exactly 32 black pixels are expected
  // and stray ink anywhere fails.
  EXPECT_EQ(ink, 2u * 16);
}

}  // namespace
}  // namespace tolvasim
