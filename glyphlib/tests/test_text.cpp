/*
 * Fixes the font the tests render with, supplies their sample names and guarded buffers, and
 * decodes the bitmaps they get back. The font is set up once, before the first test, by an
 * environment object that registers itself when the program loads. A test then typically renders
 * into a GuardedRegion, asks it whether the guards held, and reads single pixels through the
 * decoder that matches the bitmap's depth.
 */
#include "test_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace glyphtest {
namespace {

// Every test renders names in DejaVu Sans, the face the reference pictures
// were drawn from. Windows gets the packaged font file installed for this
// process only.
class DejaVuEnvironment : public testing::Environment {
 public:
  void SetUp() override {
#ifdef _WIN32
    _putenv_s("TOLVA_GLYPH_FACE", "DejaVu Sans");
    for (const wchar_t* file : {L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf",
                                L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans-Bold.ttf"}) {
      // A fatal failure here keeps the tests from running, so none is judged against a substitute
      // face. The private flag drops the font when the process ends.
      ASSERT_GT(AddFontResourceExW(file, FR_PRIVATE, nullptr), 0) << "fonts-dejavu-core missing";
    }
#else
    setenv("TOLVA_GLYPH_FACE", "DejaVu Sans", 1);
#endif
  }
};

// The initialiser runs before main, in time for the test run. GoogleTest owns the object and
// deletes it.
[[maybe_unused]] const auto* const kEnvironment =
    testing::AddGlobalTestEnvironment(new DejaVuEnvironment);

}  // namespace

// Built on the first call and kept, so the reference stays valid. Append new samples at the end:
// one test picks its name by index.
const std::vector<SampleText>& SampleTexts() {
  static const std::vector<SampleText> texts = {
      {"empty", u""},
      {"spaces", u"   "},
      {"short Latin", u"Al"},
      {"accented Latin", u"Zo\u00EB Se\u0301verine"},
      {"long Latin", u"Maximilian Alexander von Wittelsbach-Hohenzollern und Habsburg"},
      {"Arabic", u"\u0645\u062D\u0645\u062F \u0639\u0644\u064A"},
      {"long Arabic",
       u"\u0639\u0628\u062F \u0627\u0644\u0631\u062D\u0645\u0646 \u0628\u0646 "
       u"\u0645\u062D\u0645\u062F \u0628\u0646 \u0639\u0628\u062F "
       u"\u0627\u0644\u0644\u0647 \u0627\u0644\u0647\u0627\u0634\u0645\u064A"},
      {"Hebrew", u"\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF"},
      {"CJK", u"\u738B\u5C0F\u660E"},
      {"long CJK",
       u"\u7530\u4E2D\u592A\u90CE\u5C71\u7530\u82B1\u5B50\u4F50\u85E4\u4E00\u90CE"
       u"\u9AD8\u6A4B\u660E\u7F8E"},
      {"mixed", u"Ali \u05D3\u05D5\u05D3 \u738B 42"},
  };
  return texts;
}

// Allocates guard, region and guard in one block, all guard bytes, then overwrites the middle with
// the pattern. A region of 10 takes 138 bytes, with the pattern at 64 to 73.
GuardedRegion::GuardedRegion(size_t size) : size_(size), bytes_(size + 2 * kGuard, kGuardByte) {
  std::fill_n(data(), size_, kPatternByte);
}

bool GuardedRegion::GuardsIntact() const {
  return std::all_of(bytes_.begin(), bytes_.begin() + kGuard,
                     [](uint8_t b) { return b == kGuardByte; }) &&
         std::all_of(bytes_.end() - kGuard, bytes_.end(),
                     [](uint8_t b) { return b == kGuardByte; });
}

bool GuardedRegion::Untouched() const {
  return std::all_of(data(), data() + size_, [](uint8_t b) { return b == kPatternByte; });
}

// With 20 rows, pixel (2, 9) is in byte 2 * 3 + 1 = 7 under mask 0x40.
bool OneBitPixel(const uint8_t* bitmap, int rows, int x, int y) {
  const int column_bytes = (rows + 7) / 8;
  return (bitmap[x * column_bytes + y / 8] & (0x80 >> (y % 8))) != 0;
}

// With 5 rows, pixel (1, 3) is in byte 1 * 3 + 1 = 4, and its odd y selects the low nibble.
int NibblePixel(const uint8_t* bitmap, int rows, int x, int y) {
  const int column_bytes = (rows + 1) / 2;
  const uint8_t byte = bitmap[x * column_bytes + y / 2];
  return y % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

glyphlib_font_record DejaVuRecord(int pixels) {
  glyphlib_font_record record{};
  // Negative, which by the Windows font convention asks for the em height rather than the cell
  // height.
  record.height = -pixels;
  const std::u16string face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), record.face_name);
  return record;
}

std::string DataPath(const std::string& name) {
  // Without the variable, the folder is looked up relative to the working directory.
  const char* folder = std::getenv("GLYPHLIB_TEST_DATA");
  std::string path = std::string(folder != nullptr ? folder : "data") + "/" + name;
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // wine's view of the Linux tree
#endif
  return path;
}

// Only composes the name; no file is created.
std::u16string TemporaryFile(const std::string& name, std::string* narrow) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  if (narrow != nullptr) *narrow = path;
  return std::u16string(path.begin(), path.end());
}

}  // namespace glyphtest
