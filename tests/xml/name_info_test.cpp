// Every NameInfo form's layout, filled by a glyph library that marks each
// byte it is handed.
#include "xml/name_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva::xml {
namespace {

// What the stand-in glyph library was asked.
struct GlyphLog {
  std::vector<std::string> calls;
  bool needs_prep = false;
  bool prepare_succeeds = true;
};
GlyphLog glyph_log;

// Marks the first and last byte of the regions the record's form names,
// so the test sees exactly where each region was placed.
void Mark(uint8_t* bitmap, size_t bitmap_size, uint8_t* code, size_t code_size) {
  bitmap[0] = 0xB1;
  bitmap[bitmap_size - 1] = 0xB2;
  code[0] = 0xC1;
  code[code_size - 1] = 0xC2;
}

struct RegionSizes {
  size_t bitmap, code;
};
// The region sizes behind each size selector of the plain renderer.
RegionSizes Regions(int32_t selector) {
  if (selector == 8) return {96, 10};
  return {600, 60};
}

const GlyphOperations kStandIn{
    [](const char16_t*) {
      glyph_log.calls.push_back("needs_prep");
      return glyph_log.needs_prep;
    },
    [](const char16_t*) {
      glyph_log.calls.push_back("prepare");
      return glyph_log.prepare_succeeds;
    },
    [](const char16_t*, uint8_t* bitmap, uint8_t* code, int32_t size) {
      glyph_log.calls.push_back("plain " + std::to_string(size));
      const RegionSizes r = Regions(size);
      Mark(bitmap, r.bitmap, code, r.code);
      return true;
    },
    [](const char16_t*, uint8_t* bitmap, uint8_t* code, int32_t* value, int32_t size) {
      glyph_log.calls.push_back("width " + std::to_string(size));
      Mark(bitmap, 600, code, 60);
      *value = 0x11223344;
      return true;
    },
    // The two metrics forms differ in their code region's size: only the
    // first byte of each region is marked.
    [](const char16_t*, uint8_t* bitmap, uint8_t* code, int32_t* first, int32_t* second,
       int32_t size) {
      glyph_log.calls.push_back("metrics " + std::to_string(size));
      bitmap[0] = 0xB1;
      code[0] = 0xC1;
      *first = 0x01020304;
      *second = 0x05060708;
      return true;
    },
    [](const char16_t*, uint8_t* bitmap, uint8_t* code, int32_t* first, int32_t* second,
       int32_t size) {
      glyph_log.calls.push_back("metrics_alt " + std::to_string(size));
      Mark(bitmap, 600, code, 60);
      *first = 1;
      *second = 2;
      return true;
    },
    nullptr,
    nullptr,
};

class NameInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { glyph_log = GlyphLog{}; }
};

TEST_F(NameInfoTest, TheTextFormHoldsThirtyUnitsAtEight) {
  std::u16string name;
  for (int i = 0; i < 40; ++i) name += static_cast<char16_t>(0x4E00 + i);
  std::vector<uint8_t> record;
  ASSERT_EQ(BuildNameInfo(kTextForm, name, nullptr, record), NameInfoResult::Built);
  ASSERT_EQ(record.size(), 668u);
  std::vector<uint8_t> expected(668, 0);
  for (int i = 0; i < 30; ++i) {
    expected[8 + 2 * i] = static_cast<uint8_t>(i);
    expected[9 + 2 * i] = 0x4E;
  }
  EXPECT_EQ(record, expected);
}

// Thirty units would end in the first half of a pair: the half stays out.
TEST_F(NameInfoTest, TheTextFormNeverEndsInHalfAPair) {
  const std::u16string name = std::u16string(29, u'A') + u"\xD83D\xDE00";
  std::vector<uint8_t> record;
  ASSERT_EQ(BuildNameInfo(kTextForm, name, nullptr, record), NameInfoResult::Built);
  std::vector<uint8_t> expected(668, 0);
  for (int i = 0; i < 29; ++i) expected[8 + 2 * i] = 'A';
  EXPECT_EQ(record, expected);
}

TEST_F(NameInfoTest, EmptyAndAllSpaceNamesStayZeroWithoutTheGlyphLibrary) {
  for (const NameInfoForm* form : {&kTextForm, &kPlain30Form, &kWidth30Form, &kMetrics24Form,
                                   &kMetricsAlt30Form, &kPlain8Form, &kMetrics24ShortForm}) {
    for (const std::u16string& name : {std::u16string(), std::u16string(u"   ")}) {
      std::vector<uint8_t> record;
      ASSERT_EQ(BuildNameInfo(*form, name, &kStandIn, record), NameInfoResult::Built);
      EXPECT_EQ(record, std::vector<uint8_t>(form->Size, 0)) << form->Name;
    }
  }
  EXPECT_TRUE(glyph_log.calls.empty());
}

TEST_F(NameInfoTest, EachGlyphFormPlacesItsRegionsAndValues) {
  struct Case {
    const NameInfoForm* form;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // every non-zero byte
    std::string call;
  };
  const Case cases[] = {
      {&kPlain30Form, {{8, 0xC1}, {67, 0xC2}, {68, 0xB1}, {667, 0xB2}}, "plain 30"},
      {&kWidth30Form,
       {{0, 0x44}, {1, 0x33}, {2, 0x22}, {3, 0x11}, {8, 0xC1}, {67, 0xC2}, {68, 0xB1}, {667, 0xB2}},
       "width 30"},
      {&kMetricsAlt30Form,
       {{0, 1}, {4, 2}, {8, 0xC1}, {67, 0xC2}, {68, 0xB1}, {667, 0xB2}},
       "metrics_alt 30"},
      {&kPlain8Form, {{2, 0xC1}, {11, 0xC2}, {12, 0xB1}, {107, 0xB2}}, "plain 8"},
      {&kMetrics24ShortForm,
       {{4, 4}, {5, 3}, {6, 2}, {7, 1}, {8, 8}, {9, 7}, {10, 6}, {11, 5}, {12, 0xC1}, {38, 0xB1}},
       "metrics 24"},
      {&kMetrics24Form,
       {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 8}, {5, 7}, {6, 6}, {7, 5}, {8, 0xC1}, {68, 0xB1}},
       "metrics 24"},
  };
  for (const Case& c : cases) {
    glyph_log = GlyphLog{};
    std::vector<uint8_t> record;
    ASSERT_EQ(BuildNameInfo(*c.form, u"Ann", &kStandIn, record), NameInfoResult::Built);
    std::vector<uint8_t> expected(c.form->Size, 0);
    for (const auto& [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(record, expected) << c.form->Name;
    EXPECT_EQ(glyph_log.calls.back(), c.call) << c.form->Name;
  }
}

TEST_F(NameInfoTest, ThePreparationCheckCanStopTheRecord) {
  std::vector<uint8_t> record;
  glyph_log.needs_prep = true;
  glyph_log.prepare_succeeds = false;
  EXPECT_EQ(BuildNameInfo(kMetrics24ShortForm, u"Ann", &kStandIn, record),
            NameInfoResult::PreparationFailed);
  EXPECT_EQ(glyph_log.calls, (std::vector<std::string>{"needs_prep", "prepare"}));
  // The form without the check never asks.
  glyph_log.calls.clear();
  EXPECT_EQ(BuildNameInfo(kMetricsAlt30NoPrepForm, u"Ann", &kStandIn, record),
            NameInfoResult::Built);
  EXPECT_EQ(glyph_log.calls, (std::vector<std::string>{"metrics_alt 30"}));
  // A text needing no preparation is not prepared.
  glyph_log = GlyphLog{};
  EXPECT_EQ(BuildNameInfo(kMetrics24Form, u"Ann", &kStandIn, record), NameInfoResult::Built);
  EXPECT_EQ(glyph_log.calls, (std::vector<std::string>{"needs_prep", "metrics 24"}));
  // Without a glyph library only the text form can be built.
  EXPECT_EQ(BuildNameInfo(kPlain8Form, u"Ann", nullptr, record), NameInfoResult::NoGlyphLibrary);
}

}  // namespace
}  // namespace tolva::xml
