// The two glyph exports: which NameInfo form each terminal gets, the text
// form through _XML_AddBinaryNameGlyph, and the text glyph with a glyph
// library that records what it is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_transport/machine_fixture.h"
#include "platform/mul_div.h"
#include "xml/font_record.h"
#include "xml/name_glyph_forms.h"
#include "xml/tagged_text.h"
#include "xml/text_glyph.h"
#include "xml/xml_fixture.h"

namespace tolva::testing_xml {
namespace {

using namespace tolva::xml;

// The forms are compared by address, so two forms with equal contents would still count as
// different. Pairs such as 0x111 and 0x112 on type 3, or 0x7FF and 0x800 on type 10, sit on both
// sides of a version limit.
TEST(NameGlyphFormTest, EachTerminalGetsItsForm) {
  struct Case {
    int32_t type, version;
    const NameInfoForm* form;
  };
  const Case cases[] = {
      {3, 0x112, &kMetrics24Form}, {3, 0x111, &kWidth30Form},  {4, 0x500, &kMetrics24Form},
      {4, 0, &kWidth30Form},       {5, 0, &kTextForm},         {8, 7, &kTextForm},
      {6, 0, &kMetricsAlt30Form},  {9, 0, &kTextForm},         {9, 1, &kMetricsAlt30NoPrepForm},
      {9, 2, &kPlain30Form},       {10, 0x7FF, &kPlain30Form}, {10, 0x800, &kMetrics24Form},
      {11, 0, &kMetrics24Form},    {0, 0, &kPlain30Form},      {1, 0x312, &kPlain30Form},
      {2, 0x12, &kPlain30Form},    {7, 0, &kPlain30Form},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(&NameGlyphForm(c.type, c.version), c.form) << c.type << " " << c.version;
  }
}

class NameGlyphExportTest : public ConnectedMachineTest {
 protected:
  static constexpr int32_t kMachine = 3;
  NameGlyphExportTest() : ConnectedMachineTest(kMachine) {}
};

TEST_F(NameGlyphExportTest, TextFamiliesGetTheNameUnitsAndNothingIsSent) {
  context_->DeviceType = 5;
  std::u16string name;
  for (int i = 0; i < 40; ++i) name += static_cast<char16_t>(u'A' + i % 26);
  BstrVariable text("<REQUEST>SetUserName</REQUEST>\r\n");
  BstrVariable user(name);
  ASSERT_EQ(_XML_AddBinaryNameGlyph(kMachine, text.get(), user.get()), 1);
  std::string units;
  for (int i = 0; i < 30; ++i) {
    char pair[5];
    std::snprintf(pair, sizeof pair, "%02X00", 'A' + i % 26);
    units += pair;
  }
  // 16 digits for the 8 leading bytes, 120 for the 30 units and 1200 for the 600 zero bytes after
  // them, 668 bytes together. The field is appended, and the request before it stays.
  EXPECT_EQ(text.Ascii(), "<REQUEST>SetUserName</REQUEST>\r\n<NameInfo>" + std::string(16, '0') +
                              units + std::string(600 * 2, '0') + "</NameInfo>\r\n");
  EXPECT_EQ(LastError(kMachine), 0);
  EXPECT_TRUE(fake::Trace().empty());
}

TEST_F(NameGlyphExportTest, AnAllSpaceNameIsAZeroRecord) {
  // This type takes bitmaps, yet the call succeeds without a glyph library, because a name with
  // nothing to draw leaves the record zero and skips the rendering.
  context_->DeviceType = 0;
  for (const char16_t* name : {u"    ", u""}) {
    BstrVariable text;
    BstrVariable user{std::u16string_view(name)};
    ASSERT_EQ(_XML_AddBinaryNameGlyph(kMachine, text.get(), user.get()), 1);
    EXPECT_EQ(text.Ascii(), "<NameInfo>" + std::string(668 * 2, '0') + "</NameInfo>\r\n");
  }
  BstrVariable text;
  ASSERT_EQ(_XML_AddBinaryNameGlyph(kMachine, text.get(), nullptr), 1);  // no name at all
  // 10 for the opening tag, 1336 digits, and 13 for the closing tag with its line end: 1359 units.
  EXPECT_EQ(text.Text().size(), 10 + 668 * 2 + 13u);
}

TEST_F(NameGlyphExportTest, RefusesWhatItCannotDo) {
  BstrVariable user(u"Ann");
  EXPECT_EQ(_XML_AddBinaryNameGlyph(99, BstrVariable().get(), user.get()), 0);  // unknown machine
  EXPECT_EQ(_XML_AddBinaryNameGlyph(kMachine, nullptr, user.get()), 0);
  EXPECT_EQ(LastError(kMachine), 4);
  // A family that takes bitmaps needs the glyph library, which these tests
  // run without: nothing is added.
  context_->DeviceType = 0;
  BstrVariable request("<A>1</A>");
  const BSTR before = request.value();
  EXPECT_EQ(_XML_AddBinaryNameGlyph(kMachine, request.get(), user.get()), 0);
  EXPECT_EQ(LastError(kMachine), 5);
  EXPECT_EQ(request.value(), before);
  // A full text takes no record.
  context_->DeviceType = 5;
  // The field needs 1359 units and at most 100 are left. Type 5 is used because its form needs no
  // glyph library, so the lack of room is what fails the call.
  BstrVariable full(std::string(kTextCapacity - 100, 'x'));
  EXPECT_EQ(_XML_AddBinaryNameGlyph(kMachine, full.get(), user.get()), 0);
  EXPECT_EQ(LastError(kMachine), 5);
}

// A glyph library that records the font record and fills the bitmap with a
// pattern: byte i is i + 1.
struct RenderLog {
  int calls = 0;
  FontRecord font{};
  int32_t width = 0, height = 0;
  std::u16string message;
  std::u16string dump_file;
  std::vector<uint8_t> dump;
};
// A global, because lambdas without captures, which convert to the plain function pointers of the
// table, cannot carry state. TextGlyphTest clears it before each test.
RenderLog render_log;

// Just the last two operations are filled in, rendering and dumping; the ones before them are
// null, so this table must not be passed to code that builds name records.
const GlyphOperations kRecordingGlyphs{
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](const char16_t* text, int32_t width, int32_t height, const void* logfont, uint8_t* bitmap,
       int32_t* real_width) {
      ++render_log.calls;
      render_log.message = text;
      render_log.width = width;
      render_log.height = height;
      std::memcpy(&render_log.font, logfont, sizeof(FontRecord));
      // A byte holds two pixels of a column, one above the other, and an odd height rounds up: 10
      // by 5 gives 10 * 3 = 30 bytes.
      const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>((height + 1) / 2);
      for (size_t i = 0; i < bytes; ++i) bitmap[i] = static_cast<uint8_t>(i + 1);
      *real_width = width - 1;
      return true;
    },
    [](const char16_t* file, int32_t width, int32_t height, const uint8_t* pixels) {
      render_log.dump_file = file;
      render_log.dump.assign(pixels, pixels + width * height);
      return true;
    },
};

class TextGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override { render_log = RenderLog{}; }
  // Calls the text glyph code directly, without a machine or transport. The density is passed in,
  // so the expected font sizes do not depend on the screen of the test host.
  static int32_t Add(BstrVariable& text, const std::u16string& message, int32_t width,
                     int32_t height, const std::string& font,
                     platform::ScreenDensity density = {96, 96}) {
    BstrVariable message_text(message);
    BstrVariable font_text(font);
    return AddTextGlyph(text.get(), message_text.value(), width, height, font_text.value(),
                        &kRecordingGlyphs, density);
  }
};

TEST_F(TextGlyphTest, AppendsWidthMessageAndBitmapInThisOrder) {
  BstrVariable text("<REQUEST>DisplayMessage</REQUEST>\r\n");
  ASSERT_EQ(Add(text, u"Hi", 10, 5, ""), 1);
  std::string bitmap;
  // The recording library writes 1 to 30 into the 10 by 5 bitmap and reports a width of 9, one
  // less than asked.
  for (int i = 1; i <= 30; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", i);
    bitmap += pair;
  }
  EXPECT_EQ(text.Ascii(),
            "<REQUEST>DisplayMessage</REQUEST>\r\n<GLYPH_RealWidth>9</GLYPH_RealWidth>\r\n"
            "<GLYPH_Message>48006900</GLYPH_Message>\r\n<GLYPH_RawData>" +
                bitmap + "</GLYPH_RawData>\r\n");
  EXPECT_EQ(render_log.message, u"Hi");
  EXPECT_EQ(render_log.width, 10);
  EXPECT_EQ(render_log.height, 5);
}

TEST_F(TextGlyphTest, AnEmptyDescriptionGivesTheDefaultFont) {
  BstrVariable text;
  ASSERT_EQ(Add(text, u"x", 4, 4, ""), 1);
  const FontRecord& font = render_log.font;
  EXPECT_EQ(std::u16string(font.FaceName), u"Arial");
  EXPECT_EQ(font.Height, -17);  // 13 points at 96 pixels per inch: 17.33
  EXPECT_EQ(font.Width, 0);
  EXPECT_EQ(font.Weight, 0);
  EXPECT_EQ(font.Italic + font.Underline + font.StrikeOut, 0);
  EXPECT_EQ(font.CharSet, 1);
  EXPECT_EQ(font.Quality, 5);
  EXPECT_EQ(font.OutPrecision + font.ClipPrecision + font.PitchAndFamily + font.Escapement +
                font.Orientation,
            0);
  EXPECT_TRUE(render_log.dump_file.empty());  // no picture without DebugOut
}

TEST_F(TextGlyphTest, TheDescriptionBecomesTheFontRecord) {
  BstrVariable text;
  const std::string font =
      "<FaceName>DejaVu Sans Condensed Bold Oblique Extra</FaceName><Height>12</Height>"
      "<Width>6</Width><Weight>700</Weight><Italic>5</Italic><Underline>1</Underline>"
      "<StrikeOut>0</StrikeOut>";
  // The two densities differ so that swapped axes show: the height uses the vertical 96, 12 * 96 /
  // 72 = 16, and the width the horizontal 120, 6 * 120 / 72 = 10.
  ASSERT_EQ(Add(text, u"x", 4, 4, font, {120, 96}), 1);
  const FontRecord& record = render_log.font;
  EXPECT_EQ(std::u16string(record.FaceName), u"DejaVu Sans Condensed Bold Obli");  // 31
  EXPECT_EQ(record.Height, -16);
  EXPECT_EQ(record.Width, -10);  // 6 points at 120 pixels per inch
  EXPECT_EQ(record.Weight, 700);
  // 5 in the description becomes 1, so the record holds a plain flag and not the number given.
  EXPECT_EQ(record.Italic, 1);
  EXPECT_EQ(record.Underline, 1);
  EXPECT_EQ(record.StrikeOut, 0);

  ASSERT_EQ(Add(text, u"x", 4, 4, "<FaceName></FaceName>"), 1);
  EXPECT_EQ(render_log.font.FaceName[0], u'\0');  // present but empty stays empty
}

TEST_F(TextGlyphTest, DebugOutGetsThePicture) {
  BstrVariable text;
  // A 2 × 3 bitmap: columns of two bytes, 0x01 0x02 and 0x03 0x04.
  ASSERT_EQ(Add(text, u"x", 2, 3, "<DebugOut>shown.png</DebugOut>"), 1);
  EXPECT_EQ(render_log.dump_file, u"shown.png");
  // Rows from the top: high nibbles, low nibbles, then the next byte's high.
  EXPECT_EQ(render_log.dump, (std::vector<uint8_t>{0, 0, 16, 48, 0, 0}));
}

TEST_F(TextGlyphTest, FifteenBecomesWhite) {
  const GlyphOperations full{
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      [](const char16_t*, int32_t, int32_t, const void*, uint8_t* bitmap, int32_t* real_width) {
        // One byte covers the 1 by 2 bitmap: the upper pixel is 15 and the lower 7. 7 * 16 is 112,
        // but 15 maps to 255 and not to 240.
        bitmap[0] = 0xF7;
        *real_width = 1;
        return true;
      },
      kRecordingGlyphs.DumpBitmap};
  BstrVariable text;
  BstrVariable message(u"x");
  BstrVariable font("<DebugOut>f</DebugOut>");
  ASSERT_EQ(AddTextGlyph(text.get(), message.value(), 1, 2, font.value(), &full, {96, 96}), 1);
  EXPECT_EQ(render_log.dump, (std::vector<uint8_t>{255, 112}));
}

TEST_F(TextGlyphTest, RefusesImpossibleSizesBeforeRendering) {
  struct Case {
    int32_t width, height;
  };
  // Zero and negative sides, a product that overflows 32 bits, and 1024 by 1025, whose 1024 * 513
  // = 525312 bytes would need 1050624 digits.
  const Case cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {INT32_MAX, INT32_MAX}, {1024, 1025}};
  for (const Case& c : cases) {
    BstrVariable text("<A>1</A>");
    const BSTR before = text.value();
    EXPECT_EQ(Add(text, u"x", c.width, c.height, ""), 0) << c.width << "x" << c.height;
    EXPECT_EQ(text.value(), before);
  }
  EXPECT_EQ(render_log.calls, 0);
  EXPECT_EQ(GlyphBitmapBytes(512, 1024), 262144u);  // the largest whose digits fit
  // Two more rows add 512 bytes, giving 262656, and 0 is how a size is refused.
  EXPECT_EQ(GlyphBitmapBytes(512, 1026), 0u);
}

TEST_F(TextGlyphTest, AFullTextKeepsTheFieldsThatFitted) {
  // Room for the width and the message, not for the bitmap.
  BstrVariable text(std::string(kTextCapacity - 100, 'x'));
  // The width field takes 38 units and the message 41, which leaves 21 of the 100, too few for the
  // bitmap's 100 digits. Fields are appended one at a time, so the call returns 0 with the first
  // two already in the text.
  EXPECT_EQ(Add(text, u"Hi", 10, 10, ""), 0);
  const std::string result = text.Ascii();
  EXPECT_NE(result.find("<GLYPH_Message>48006900</GLYPH_Message>"), std::string::npos);
  EXPECT_EQ(result.find("</GLYPH_RawData>"), std::string::npos);
  EXPECT_EQ(Add(text, u"x", 2, 2, ""), 0);
  EXPECT_EQ(AddTextGlyph(nullptr, nullptr, 2, 2, nullptr, &kRecordingGlyphs, {96, 96}), 0);
}

TEST(MulDivTest, RoundsAsWindowsDoes) {
  EXPECT_EQ(platform::MulDiv(12, 96, 72), 16);
  EXPECT_EQ(platform::MulDiv(13, 96, 72), 17);
  EXPECT_EQ(platform::MulDiv(3, 1, 2), 2);  // half away from zero
  EXPECT_EQ(platform::MulDiv(-3, 1, 2), -2);
  // -1 reports a zero divisor or a result beyond 32 bits, so a caller cannot tell it from a real
  // quotient of -1.
  EXPECT_EQ(platform::MulDiv(5, 5, 0), -1);
  EXPECT_EQ(platform::MulDiv(INT32_MAX, 4, 1), -1);
  EXPECT_EQ(platform::MulDiv(-INT32_MAX, 1, 1), -INT32_MAX);
}

}  // namespace
}  // namespace tolva::testing_xml
