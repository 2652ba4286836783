// tolvactl display: a message rendered in a font through the text glyph
// export, previewed, and sent to the terminal with the general operation.
#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include "admin_call.h"
#include "command.h"
#include "name_text.h"
#include "replacing_file.h"
#include "tagged_text.h"
#include "whole_number.h"

namespace {

using tolvactl::Failure;
using tolvactl::TaggedText;
using tolvactl::TextBstr;

void AddNumber(TaggedText& text, const char* tag, int32_t value) {
  if (_XML_AddInt(text.get(), *TextBstr(tag).get(), value) != 1)
    throw Failure("the request is full");
}

// The bitmap as characters, one a pixel, darker for more ink.
void Preview(const std::vector<uint8_t>& bitmap, int32_t width, int32_t height, int32_t used) {
  // One character for each 4-bit value: 0 is a space, 1 is '.', 8 is '%', and 9 to 15 are all '@'.
  static constexpr char kShades[] = " .:-=+*#%@@@@@@@";
  // Pixels are stored column by column, two to a byte, with an odd height rounded up: 32 rows take
  // 16 bytes a column, 33 take 17.
  const auto column_bytes = static_cast<size_t>((height + 1) / 2);
  for (int32_t y = 0; y < height; ++y) {
    std::string row;
    // Draws at least one column even when nothing was used, and never goes past width, for which
    // the bitmap was sized.
    for (int32_t x = 0; x < std::max(1, std::min(used, width)); ++x) {
      // At height 32, pixel x=3, y=5 lies in byte 3 * 16 + 2 = 50; its odd y selects the low half.
      const uint8_t byte =
          bitmap[static_cast<size_t>(x) * column_bytes + static_cast<size_t>(y / 2)];
      row += kShades[y % 2 == 0 ? byte >> 4 : byte & 0x0F];
    }
    std::cout << "|" << row << "|\n";
  }
}

// The glyph library reports no failure to write a picture: a whole PNG ends
// with its IEND chunk, which a write cut short lacks.
bool HoldsWholePicture(const std::string& path) {
  static constexpr std::array<char, 8> kEnd{'I', 'E', 'N', 'D', '\xAE', '\x42', '\x60', '\x82'};
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() < static_cast<std::streamoff>(kEnd.size())) return false;
  in.seekg(-static_cast<std::streamoff>(kEnd.size()), std::ios::end);
  std::array<char, 8> end{};
  in.read(end.data(), static_cast<std::streamsize>(end.size()));
  return in && end == kEnd;
}

}  // namespace

TOLVACTL_COMMAND(display) {
  static std::string message, face, png;
  static int32_t points = 13, width = 128, height = 32;
  static bool bold = false;
  auto* command =
      app.add_subcommand("display", "render a message in a font and show it on the terminal");
  command->add_option("text", message, "the message")->required();
  command->add_option("--font", face, "typeface (default: Arial, or the face nearest to it)");
  tolvactl::WholeNumber(
      command->add_option("--height", points, "character height in points (default 13)"), 1, 500);
  command->add_flag("--bold", bold, "bold");
  tolvactl::WholeNumber(
      command->add_option("--width", width, "the display's width in pixels (default 128)"), 1,
      1024);
  tolvactl::WholeNumber(
      command->add_option("--rows", height, "the display's height in pixels (default 32)"), 1,
      1024);
  command->add_option("--png", png, "also write the rendered picture to this PNG file");
  command->callback([&globals] {
    TaggedText font("");
    if (!face.empty())
      _XML_AddString(font.get(), *TextBstr("FaceName").get(), *TextBstr(face).get());
    AddNumber(font, "Height", points);
    if (bold) AddNumber(font, "Weight", 700);
    // The picture goes beside its name and takes it once whole.
    std::optional<tolvactl::ReplacingFile> picture;
    if (!png.empty()) {
      picture.emplace(png, tolvactl::ReplacingFile::Mode::kBinary);
      _XML_AddString(font.get(), *TextBstr("DebugOut").get(),
                     *TextBstr(picture->WrittenPath()).get());
    }

    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    TaggedText request("");
    _XML_AddString(request.get(), *TextBstr("REQUEST").get(), *TextBstr("DisplayMessage").get());
    AddNumber(request, "MachineID", connection->Machine());
    AddNumber(request, "GLYPH_Width", width);
    AddNumber(request, "GLYPH_Height", height);
    TextBstr text(message);
    if (_XML_AddBinaryGlyph(request.get(), *text.get(), width, height, *font.get()) != 1) {
      throw Failure("the message could not be rendered (is the glyph library beside tolvactl?)");
    }
    const std::optional<int32_t> used = tolvactl::ReadField(
        [&] { return _XML_ParseInt(request.get(), *TextBstr("GLYPH_RealWidth").get()); });
    std::vector<uint8_t> bitmap(static_cast<size_t>(width) * static_cast<size_t>((height + 1) / 2));
    tolvactl::ReadField([&] {
      return _XML_ParseBinaryByte(request.get(), *TextBstr("GLYPH_RawData").get(), bitmap.data(),
                                  static_cast<int32_t>(bitmap.size()));
    });
    if (!globals.json) Preview(bitmap, width, height, used.value_or(width));
    if (picture) {
      if (picture->WrittenPath() != png && !HoldsWholePicture(picture->WrittenPath())) {
        throw Failure("cannot write " + png +
                      ": the glyph library did not write the whole picture");
      }
      picture->Commit();
    }

    const std::optional<int32_t> sent = tolvactl::ReadField(
        [&] { return _GeneralOperationXML(connection->Machine(), request.get()); });
    tolvactl::Require(sent.value_or(0) == 1, connection->Machine(), "sending the message");
    BSTR answer = nullptr;
    const std::optional<int32_t> answered = tolvactl::ReadField(
        [&] { return _XML_ParseString(request.get(), *TextBstr("RESPONSE").get(), &answer); });
    tolvactl::Report report;
    report.Add("real_width", used.value_or(0));
    report.Add("response", answered.value_or(0) == 1 ? tolvactl::TakeText(answer) : "");
    if (!png.empty()) report.Add("picture", png);
    report.Print(std::cout, globals.json);
  });
}
